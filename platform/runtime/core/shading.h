// Per-pixel shading in linear light: a share of the surface's colour as
// ambient light, then diffuse light and normalised Blinn-Phong highlights
// from each of the frame's lights. The surface's colour is the material's
// diffuse colour times its diffuse map; its opacity the material's times
// the opacity map's and the diffuse map's alpha.
#pragma once

#include <cmath>
#include <vector>

#include "platform/runtime/core/camera.h"
#include "platform/runtime/core/lane_math.h"
#include "platform/runtime/core/prepared_scene.h"
#include "platform/runtime/core/texture.h"
#include "platform/runtime/core/texture_sampling.h"

namespace rt3d {

// What the instance's properties set about shading (see the instance for
// which property sets which).
struct ShadingSettings {
    float ambientLevel = 1, keyLevel = 1, fillLevel = 1, specularLevel = 1;
    // 0 draws unlit colours; otherwise lit, and when the scene has no
    // lights of its own, |mode| default lights are used: 1 the key light, 2
    // or more the key and the fill light.
    int lightingMode = 2;
    bool draft = false;   // no maps, no highlights
    float exposure = 1;   // factor on the final colour
};

struct DirectionalLight {
    F3 towards;  // unit vector from the surface to the light
    F3 color;
};

// Everything shading needs that stays the same over one frame.
struct FrameLighting {
    std::vector<DirectionalLight> directional;
    std::vector<PointLight> points;
    float ambient = 0, specular = 0, exposure = 1;
    bool lit = true, draft = false;
    View view;
};

FrameLighting LightingFor(const PreparedScene& scene, const View& view, const ShadingSettings& settings);

// A shaded point: its colour in linear light with its alpha multiplied in.
struct Shaded {
    F3 colour;
    float alpha = 1;
};

// Where a point lies on its maps: texture coordinates and how far they move
// from one pixel to the next, across and down.
struct MapPoint {
    float u = 0, v = 0;
    float uAcross = 0, vAcross = 0, uDown = 0, vDown = 0;
};

// One light's diffuse and highlight terms, added to `diffuse` and `highlight`.
inline void AddLight(const FrameLighting& frame, const PreparedMaterial& m, F3 n, F3 toViewer, F3 towards, F3 color,
                     F3& diffuse, F3& highlight) {
    const float cosine = Dot(n, towards);
    if (cosine <= 0) return;
    diffuse = diffuse + color * cosine;
    if (frame.draft || frame.specular <= 0) return;
    const F3 halfway = towards + toViewer;
    const float squared = Dot(halfway, halfway);
    const float facing = squared > 1e-30f ? Dot(n, halfway) * InverseSqrt(squared) : 0.0f;
    if (facing > m.highlightFloor)
        highlight = highlight + color * (cosine * frame.specular * m.highlightScale * std::pow(facing, m.exponent));
}

// The texel of one of the material's maps at a point, or none (alpha 1,
// colour 1) when it has no such map or maps are off.
Texel MapTexel(const FrameLighting& frame, const PreparedMaterial& m, const std::vector<Texture>& textures, MapUse use,
               const MapPoint& at);

// The map's coordinates for a point's texture coordinates.
inline float MapU(const MapReference& map, float u) { return u * map.uScale + map.uOffset; }
inline float MapV(const MapReference& map, float v) { return v * map.vScale + map.vOffset; }

// A point of a surface as shading sees it: `normal` a unit normal facing
// the viewer's side, `tangent` and `bitangent` the directions in which u
// and v grow (for bump maps), `toViewer` a unit vector, `point` the point
// in scene coordinates.
struct SurfacePoint {
    F3 normal, tangent, bitangent, toViewer, point;
    MapPoint at;
};

// The shaded colour of a surface point.
Shaded ShadePoint(const FrameLighting& frame, const PreparedMaterial& m, const std::vector<Texture>& textures,
                  const SurfacePoint& p);

// MapPoint, SurfacePoint and Shaded for four points, a lane each.
struct MapPoint4 {
    __m128 u, v, uAcross, vAcross, uDown, vDown;
};
struct SurfacePoint4 {
    F3x4 normal, tangent, bitangent, toViewer;
    MapPoint4 at;
};
struct Shaded4 {
    F3x4 colour;
    __m128 alpha;
};

// ShadePoint for four points under the frame's directional lights alone
// (a lit frame without point lights), lane k of material *m[k]; each lane
// gets what ShadePoint gives it. A map's texels are fetched for the four
// lanes at once, so the lanes' materials may differ only when none has a
// map drawn.
Shaded4 ShadePointFour(const FrameLighting& frame, const PreparedMaterial* const (&m)[4],
                       const std::vector<Texture>& textures, const SurfacePoint4& p);

}  // namespace rt3d
