// The ray from the viewer through a point of the image, which both a
// triangle's set-up and the shading of its points need.
#pragma once

#include "platform/runtime/core/setup/camera.h"

namespace rt3d {

// The ray through image point (x, y), one unit long along the view: of
// one point (floats) or of four (lanes).
template <typename Value>
auto RayThrough(const View& view, Value x, Value y) {
    const float perPixel = 1.0f / view.focal;
    return -view.back + view.right * ((x - view.centreX) * perPixel) - view.up * ((y - view.centreY) * perPixel);
}

}  // namespace rt3d
