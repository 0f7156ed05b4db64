#include "platform/runtime/core/shading.h"

#include <cmath>

namespace rt3d {
namespace {

// The default lights, in the camera's frame: a key light from the upper
// left and a softer fill from the lower right, both in front of the model.
constexpr F3 kKeyFromCamera{-0.55f, 0.6f, 0.58f};
constexpr float kKeyIntensity = 1.1f;
constexpr F3 kFillFromCamera{0.65f, -0.3f, 0.7f};
constexpr float kFillIntensity = 0.45f;

F3 InScene(const View& view, F3 local) {
    return NormalizeOr(view.right * local.x + view.up * local.y + view.back * local.z, view.back);
}

void AddLight(const FrameLighting& frame, const PreparedMaterial& m, F3 base, F3 n, F3 toViewer, F3 towards,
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

}  // namespace

FrameLighting LightingFor(const PreparedScene& scene, const View& view, const ShadingSettings& s) {
    FrameLighting f;
    f.view = view;
    f.ambient = s.ambientLevel;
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

F3 ShadePoint(const FrameLighting& frame, const PreparedMaterial& m, const Texture* map, F3 n, F3 toViewer, F3 point,
              float u, float v) {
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
