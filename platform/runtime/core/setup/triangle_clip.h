// Clipping of the few triangles that reach behind the near plane or beyond
// the guard band, in camera space, into pieces that lie inside both.
#pragma once

#include "platform/runtime/core/setup/screen_projection.h"

namespace rt3d {

struct ClipCorner {
    CameraPoint at;
    F3 normal;
    float u, v;
};

// A convex polygon of at most 3 + 5 corners, one per clipping plane.
struct ClipPolygon {
    static constexpr int kMaxCorners = 8;
    ClipCorner corner[kMaxCorners];
    int count = 0;
};

// The part of the triangle within the near plane and the guard band of an
// image of width x height; fewer than three corners when nothing is left.
ClipPolygon ClipTriangle(const View& view, const ClipCorner (&triangle)[3], float width, float height);

}  // namespace rt3d
