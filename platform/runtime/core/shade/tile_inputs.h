// What the drawing of one tile reads, and what shading keeps of each
// triangle it shades there: below both the shading and the rasteriser,
// which hand these to each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/runtime/core/scene/prepared_scene.h"
#include "platform/runtime/core/setup/frame_bins.h"
#include "platform/runtime/core/shade/lighting.h"
#include "platform/runtime/core/texture/texture.h"

namespace rt3d {

// A plane over pixel positions relative to a triangle's first corner.
struct Plane {
    float perX = 0, perY = 0, constant = 0;
};

// What shading a triangle's pixels needs, set up once for its pixels in a
// tile. Its corners' screen-space weights, each scaled by the corner's 1/w
// for perspective, are planes; `weight` is their sum, and each value the
// corners carry is a plane of the weights times the values, which over
// `weight` gives the value at a pixel. Where the weights fail (a triangle
// with no area), the corners' means stand in.
struct TriangleShading {
    uint32_t entry = kNoTriangle;
    float x0 = 0, y0 = 0;
    Plane weight, normal[3], u, v;
    F3 meanNormal;
    float meanU = 0, meanV = 0;
    float area = 0;         // twice the screen area in pixels, of the sign the weights have
    F3 tangent, bitangent;  // set only when the material has a bump map
    const PreparedMaterial* material = nullptr;
    bool mapped = false;  // some map of the material is drawn
};

// A sample's colour with its alpha multiplied in.
struct Premultiplied {
    F3 colour;
    float alpha = 0;
};

struct TileInputs {
    const FrameBins& bins;
    const PreparedScene& scene;
    const std::vector<Texture>& textures;
    const FrameLighting& lighting;
};

// A triangle's screen corners, by its entry.
struct Corners {
    ScreenVertex s[3];
};
inline Corners CornersOf(const TileInputs& in, uint32_t entry) {
    if ((entry & kClippedEntry) != 0) {
        const ClippedTriangle& t = in.bins.Clipped(entry);
        return {{t.corner[0], t.corner[1], t.corner[2]}};
    }
    const uint32_t* index = in.scene.indices.data() + 3 * static_cast<std::size_t>(entry);
    return {{in.bins.Screen(index[0]), in.bins.Screen(index[1]), in.bins.Screen(index[2])}};
}

}  // namespace rt3d
