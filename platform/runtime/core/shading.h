// Per-pixel Blinn-Phong: the material's ambient, diffuse (times its diffuse
// map) and specular colours under the frame's lights.
#pragma once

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

// The colour of a surface point, each channel from 0 up. `toViewer` is a
// unit vector, `point` the point in scene coordinates, `normal` a unit
// normal facing the viewer's side.
F3 ShadePoint(const FrameLighting& frame, const PreparedMaterial& material, const Texture* map, F3 normal,
              F3 toViewer, F3 point, float u, float v);

}  // namespace rt3d
