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

}  // namespace rt3d
