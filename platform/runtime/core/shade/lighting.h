// Called by the drawing threads, each for the tile it draws; a stage of its
// own because what a point looks like does not depend on how its pixel was
// found to be covered.
//
// Per-pixel shading in linear light: a share of the surface's colour as
// ambient light, then diffuse light and normalised Blinn-Phong highlights
// from each of the frame's lights. The surface's colour is the material's
// diffuse colour times its diffuse map; its opacity the material's times
// the opacity map's and the diffuse map's alpha.
#pragma once

#include <vector>

#include "platform/runtime/core/math/lane_math.h"
#include "platform/runtime/core/scene/prepared_scene.h"
#include "platform/runtime/core/setup/camera.h"
#include "platform/runtime/core/texture/texture.h"
#include "platform/runtime/core/texture/texture_sampling.h"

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
    // A fill light only lifts what the key leaves dark: a second highlight
    // on every shiny surface would show where it stands.
    bool highlights = true;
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

// Four points as shading sees them, a lane each: where they lie on their
// maps (texture coordinates and how far these move from one pixel to the
// next, across and down), `normal` a unit normal facing the viewer's side,
// `tangent` and `bitangent` the directions in which u and v grow (for bump
// maps), `toViewer` a unit vector and `point` the point in scene
// coordinates (for point lights), `normalSpread` how far the normal turns
// over the pixel (the squares of its turns across and down, in radians, added).
struct MapPoints {
    Lanes u, v, uAcross, vAcross, uDown, vDown;
};
struct SurfacePoints {
    F3x4 normal, tangent, bitangent, toViewer, point;
    Lanes normalSpread;
    MapPoints at;
};

// Four shaded points: colours in linear light with their alpha multiplied
// in, and the alphas.
struct ShadedPoints {
    F3x4 colour;
    Lanes alpha;
};

// The shaded colours of four surface points, lane k of material *m[k]. A
// map's texels are fetched for the four lanes at once, so the lanes'
// materials may differ only when none has a map drawn.
ShadedPoints ShadePoints(const FrameLighting& frame, const PreparedMaterial* const (&m)[4],
                         const std::vector<Texture>& textures, const SurfacePoints& p);

}  // namespace rt3d
