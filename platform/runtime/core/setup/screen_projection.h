// From scene coordinates to the camera's and on to fixed-point screen
// positions, shared by the vertex transform and the clipper so that a
// clipped corner lands exactly where an unclipped one would.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/runtime/core/setup/camera.h"

#include <xmmintrin.h>

namespace rt3d {

// Screen positions are fixed point with 4 fractional bits.
inline constexpr int kSubpixelBits = 4;
inline constexpr int kSubpixels = 1 << kSubpixelBits;
inline constexpr float kFixedToPixels = 1.0f / kSubpixels;
// The largest image side: with the guard band around it, screen positions
// stay within 2^15 pixels, which keeps edge functions inside a tile within
// 32 bits.
inline constexpr int kMaxImageSide = 16384;
inline constexpr float kGuardBand = 8192.0f;

enum VertexFlag : uint32_t {
    kBehindNear = 1,
    kOutsideGuard = 2,
    kBeyondFar = 4,
};

struct ScreenVertex {
    int32_t x = 0, y = 0;  // fixed point, image pixels
    float invW = 0;        // 1 / distance along the view
    uint32_t flags = 0;
};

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
