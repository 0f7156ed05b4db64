// From scene coordinates to the camera's and on to fixed-point screen
// positions, shared by the vertex transform and the clipper so that a
// clipped corner lands exactly where an unclipped one would.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/runtime/core/camera.h"
#include "platform/runtime/core/frame_bins.h"

#include <xmmintrin.h>

namespace rt3d {

// Camera coordinates: x to the right, y up, w the distance along the view.
struct CameraPoint {
    float x, y, w;
};

inline CameraPoint ToCamera(const View& view, F3 p) {
    const F3 d = p - view.position;
    return {Dot(d, view.right), Dot(d, view.up), -Dot(d, view.back)};
}

inline int32_t RoundToInt(float value) {
    return _mm_cvtss_si32(_mm_set_ss(value));
}

// The screen vertex of a camera point; points within the guard band get
// their fixed-point position.
inline ScreenVertex Project(const View& view, CameraPoint c, float width, float height) {
    ScreenVertex s;
    if (!(c.w > view.nearDistance)) {
        s.flags = kBehindNear;
        return s;
    }
    if (c.w > view.farDistance) s.flags |= kBeyondFar;
    s.invW = 1.0f / c.w;
    const float sx = view.centreX + view.focal * c.x * s.invW;
    const float sy = view.centreY - view.focal * c.y * s.invW;
    if (!(sx >= -kGuardBand && sx <= width + kGuardBand && sy >= -kGuardBand && sy <= height + kGuardBand)) {
        s.flags |= kOutsideGuard;
        return s;
    }
    s.x = RoundToInt(sx * kSubpixels);
    s.y = RoundToInt(sy * kSubpixels);
    return s;
}

}  // namespace rt3d
