#include "platform/runtime/core/shading.h"

#include <algorithm>
#include <cmath>

namespace rt3d {
namespace {

// The default lights, in the camera's frame: a key light from the upper
// left and a softer fill from the lower right, both in front of the model,
// and an ambient share of the surface's colour. At the levels the plug-in
// sets (0.7 each), a white surface facing the key comes out near white
// and one facing away keeps about a third of its brightness.
constexpr F3 kKeyFromCamera{-0.55f, 0.6f, 0.58f};
constexpr float kKeyIntensity = 1.2f;
constexpr F3 kFillFromCamera{0.65f, -0.3f, 0.7f};
constexpr float kFillIntensity = 0.45f;
constexpr float kAmbientShare = 0.2f;
// How steep a bump map's slopes make the surface: the normal tilts by this
// much per unit of height change from one texel to the next.
constexpr float kBumpSteepness = 3.0f;

F3 InScene(const View& view, F3 local) {
    return NormalizeOr(view.right * local.x + view.up * local.y + view.back * local.z, view.back);
}

const Texture* TextureFor(const FrameLighting& frame, const PreparedMaterial& m, const std::vector<Texture>& textures,
                          MapUse use) {
    if (frame.draft || m.maps[use].texture < 0) return nullptr;
    return &textures[static_cast<std::size_t>(m.maps[use].texture)];
}

}  // namespace

FrameLighting LightingFor(const PreparedScene& scene, const View& view, const ShadingSettings& s) {
    FrameLighting f;
    f.view = view;
    f.ambient = kAmbientShare * s.ambientLevel;
    f.specular = s.specularLevel;
    f.exposure = s.exposure;
    f.lit = s.lightingMode != 0;
    f.draft = s.draft;
    if (!scene.lights.empty()) {
        f.points = scene.lights;
        return f;
    }
    if (s.lightingMode != 0) {
        const float k = kKeyIntensity * s.keyLevel;
        f.directional.push_back({InScene(view, kKeyFromCamera), F3{k, k, k}});
    }
    if (s.lightingMode >= 2 || s.lightingMode <= -2) {
        const float k = kFillIntensity * s.fillLevel;
        f.directional.push_back({InScene(view, kFillFromCamera), F3{k, k, k}});
    }
    return f;
}

Texel MapTexel(const FrameLighting& frame, const PreparedMaterial& m, const std::vector<Texture>& textures, MapUse use,
               const MapPoint& at) {
    const Texture* t = TextureFor(frame, m, textures, use);
    if (t == nullptr) return {{1, 1, 1}, 1};
    const MapReference& map = m.maps[use];
    const MipLevel& first = t->levels[0];
    const float w = static_cast<float>(first.width), h = static_cast<float>(first.height);
    auto squared = [](float a, float b) { return a * a + b * b; };
    // The pixel's larger extent across the map, squared.
    const float across = squared(at.uAcross * map.uScale * w, at.vAcross * map.vScale * h);
    const float down = squared(at.uDown * map.uScale * w, at.vDown * map.vScale * h);
    // Opacity and heights are data; the other maps are colours.
    const TexelValues values = use == kOpacityMap || use == kBumpMap ? TexelValues::data : TexelValues::colour;
    return SampleTrilinear(*t, MapU(map, at.u), MapV(map, at.v), std::max(across, down), values);
}

namespace {

// The normal tilted along the bump map's slopes.
F3 BumpedNormal(const FrameLighting& frame, const PreparedMaterial& m, const std::vector<Texture>& textures,
                const SurfacePoint& p) {
    const Texture* t = TextureFor(frame, m, textures, kBumpMap);
    const F3 n = p.normal;
    if (t == nullptr) return n;
    const MapPoint& at = p.at;
    const MapReference& map = m.maps[kBumpMap];
    const MipLevel& first = t->levels[0];
    const float stepU = 1.0f / static_cast<float>(first.width), stepV = 1.0f / static_cast<float>(first.height);
    const float u = MapU(map, at.u), v = MapV(map, at.v);
    auto height = [&](float su, float sv) {
        const Texel texel = SampleTrilinear(*t, su, sv, 1, TexelValues::data);
        return (texel.colour.x + texel.colour.y + texel.colour.z) * (1.0f / 3);
    };
    const float here = height(u, v);
    const float slopeU = height(u + stepU, v) - here, slopeV = height(u, v + stepV) - here;
    return NormalizeFastOr(n - (p.tangent * slopeU + p.bitangent * slopeV) * kBumpSteepness, n);
}

}  // namespace

Shaded ShadePoint(const FrameLighting& frame, const PreparedMaterial& m, const std::vector<Texture>& textures,
                  const SurfacePoint& p) {
    const MapPoint& at = p.at;
    const Texel diffuseMap = MapTexel(frame, m, textures, kDiffuseMap, at);
    const F3 base = m.diffuse * diffuseMap.colour;
    float alpha = m.opacity * diffuseMap.alpha;
    if (m.maps[kOpacityMap].texture >= 0) {
        const Texel opacity = MapTexel(frame, m, textures, kOpacityMap, at);
        // A map with an alpha channel gives its opacity there, a grey one
        // by its brightness.
        alpha *= opacity.alpha < 1 ? opacity.alpha : (opacity.colour.x + opacity.colour.y + opacity.colour.z) * (1.0f / 3);
    }
    if (!frame.lit) return {(m.emissive + base) * (alpha * frame.exposure), alpha};
    const F3 n = BumpedNormal(frame, m, textures, p);
    F3 diffuse{}, highlight{};
    for (const DirectionalLight& l : frame.directional) AddLight(frame, m, n, p.toViewer, l.towards, l.color, diffuse, highlight);
    for (const PointLight& l : frame.points)
        AddLight(frame, m, n, p.toViewer, NormalizeFastOr(l.position - p.point, n), l.color, diffuse, highlight);
    const F3 ambient = MapTexel(frame, m, textures, kAmbientMap, at).colour * frame.ambient;
    const F3 specular = m.specular * MapTexel(frame, m, textures, kSpecularMap, at).colour;
    // Highlights are reflected off the surface, not seen through it: they
    // stay at full strength on translucent surfaces.
    const F3 colour = m.emissive * alpha + base * (diffuse + ambient) * alpha + specular * highlight;
    const float shine = std::max({highlight.x * specular.x, highlight.y * specular.y, highlight.z * specular.z});
    return {colour * frame.exposure, std::min(1.0f, alpha + shine)};
}

}  // namespace rt3d
