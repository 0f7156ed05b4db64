// Per-pixel Blinn-Phong: the material's ambient, diffuse (times its diffuse
// map) and specular colours under the frame's lights.
#pragma once

#include <cmath>
#include <vector>

#include "platform/runtime/core/camera.h"
#include "platform/runtime/core/prepared_scene.h"
#include "platform/runtime/core/texture.h"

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

// One light's diffuse and highlight terms, added to `sum`.
inline void AddLight(const FrameLighting& frame, const PreparedMaterial& m, F3 base, F3 n, F3 toViewer, F3 towards,
                     F3 color, F3& sum) {
    const float diffuse = Dot(n, towards);
    if (diffuse <= 0) return;
    F3 term = base * diffuse;
    if (!frame.draft && frame.specular > 0) {
        const F3 halfway = towards + toViewer;
        const float squared = Dot(halfway, halfway);
        const float facing = squared > 1e-30f ? Dot(n, halfway) * InverseSqrt(squared) : 0.0f;
        if (facing > m.highlightFloor) term = term + m.specular * (frame.specular * std::pow(facing, m.exponent));
    }
    sum = sum + term * color;
}

// The colour of a surface point, each channel from 0 up. `toViewer` is a
// unit vector, `point` the point in scene coordinates, `normal` a unit
// normal facing the viewer's side.
inline F3 ShadePoint(const FrameLighting& frame, const PreparedMaterial& m, const Texture* map, F3 n, F3 toViewer,
                     F3 point, float u, float v) {
    F3 base = m.diffuse;
    if (map != nullptr && !frame.draft)
        base = base * SampleBilinear(*map, u * m.uScale + m.uOffset, v * m.vScale + m.vOffset);
    if (!frame.lit) return (m.emissive + base) * frame.exposure;
    F3 sum = m.emissive + m.ambient * frame.ambient;
    for (const DirectionalLight& l : frame.directional) AddLight(frame, m, base, n, toViewer, l.towards, l.color, sum);
    for (const PointLight& l : frame.points)
        AddLight(frame, m, base, n, toViewer, NormalizeFastOr(l.position - point, n), l.color, sum);
    return sum * frame.exposure;
}

}  // namespace rt3d
