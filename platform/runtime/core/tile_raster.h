// Drawing one tile's part of a band: its opaque triangles are rasterised
// into a tile-sized depth and visibility buffer of four samples a pixel;
// each pixel is shaded once for each triangle its samples show; the
// translucent triangles are then blended over those samples from the
// farthest to the nearest, and the samples are resolved into blue, green,
// red and alpha, the alpha telling how much of the pixel is covered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/runtime/core/frame_bins.h"
#include "platform/runtime/core/prepared_scene.h"
#include "platform/runtime/core/shading.h"
#include "platform/runtime/core/texture.h"

namespace rt3d {

// Image pixels [x0, x1) x [y0, y1).
struct PixelRect {
    int x0, y0, x1, y1;
};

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

// One drawing thread's buffers for the tile it is working on, a pixel's
// samples side by side (one SSE vector, loaded unaligned: the 32-bit
// Windows heap gives no more than 8-byte alignment).
struct TileScratch {
    static constexpr int kShadingBits = 5;
    static constexpr int kShadingSlots = 1 << kShadingBits;
    static constexpr int kArea = kTileSize * kTileSize;
    float depth[kArea][kSamples];
    uint32_t id[kArea][kSamples];
    // The pixels one translucent triangle covers in front of the opaque
    // ones, the first `coveredCount`: each its place in the tile times
    // 2^kSamples plus a bit for each sample covered.
    uint32_t covered[kArea];
    int coveredCount = 0;
    float farthest = 0;  // the far plane's depth (1/w)
    // The samples' colours, kept only while translucent triangles are
    // blended over them.
    Premultiplied colour[kArea][kSamples];
    std::vector<std::pair<float, uint32_t>> translucent;  // farthest first once sorted
    TriangleShading shading[kShadingSlots];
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
Corners CornersOf(const TileInputs& in, uint32_t entry);

// Draws `region` (within tile tx, ty) into `out`, the address of the
// region's first pixel, rows `stride` bytes apart.
void DrawTile(const TileInputs& in, int tx, int ty, PixelRect region, TileScratch& scratch, uint8_t* out,
              std::ptrdiff_t stride);

}  // namespace rt3d
