/*
 * Cuts a triangle against the near plane and then the four sides of the guard band, each pass
 * working on the polygon the last one left. It does so in camera coordinates, before the division
 * by w, where normals and texture coordinates can be mixed linearly.
 */
#include "platform/runtime/core/setup/triangle_clip.h"

namespace rt3d {
namespace {

// Signed distance of a camera point from one clipping plane: at least 0
// inside. The guard planes stay a little inside the band so that rounding
// cannot push a clipped corner out of it.
float PlaneDistance(int plane, const View& view, CameraPoint c, float width, float height) {
    const float guard = kGuardBand * 0.99f;
    switch (plane) {
        // Slightly beyond the near distance, because Project rejects a w equal to it.
        case 0: return c.w - view.nearDistance * 1.0001f;
        // Project's bound sx >= -guard multiplied by w, which is positive once plane 0 has cut.
        case 1: return view.focal * c.x + (view.centreX + guard) * c.w;
        case 2: return (width + guard - view.centreX) * c.w - view.focal * c.x;
        case 3: return (view.centreY + guard) * c.w - view.focal * c.y;
        default: return view.focal * c.y + (height + guard - view.centreY) * c.w;
    }
}

ClipCorner Between(const ClipCorner& a, const ClipCorner& b, float t) {
    auto mix = [t](float p, float q) { return p + (q - p) * t; };
    ClipCorner c;
    c.at = {mix(a.at.x, b.at.x), mix(a.at.y, b.at.y), mix(a.at.w, b.at.w)};
    c.normal = {mix(a.normal.x, b.normal.x), mix(a.normal.y, b.normal.y), mix(a.normal.z, b.normal.z)};
    c.u = mix(a.u, b.u);
    c.v = mix(a.v, b.v);
    return c;
}

}  // namespace

ClipPolygon ClipTriangle(const View& view, const ClipCorner (&triangle)[3], float width, float height) {
    ClipPolygon polygon;
    for (const ClipCorner& c : triangle) polygon.corner[polygon.count++] = c;
    for (int plane = 0; plane < 5 && polygon.count >= 3; ++plane) {
        ClipPolygon kept;
        for (int i = 0; i < polygon.count; ++i) {
            const ClipCorner& a = polygon.corner[i];
            const ClipCorner& b = polygon.corner[(i + 1) % polygon.count];
            const float da = PlaneDistance(plane, view, a.at, width, height);
            const float db = PlaneDistance(plane, view, b.at, width, height);
            // Keeping a before the crossing preserves the winding, which the facing test relies
            // on.
            if (da >= 0) kept.corner[kept.count++] = a;
            // The signs differ, so da - db is never 0: distances 3 and -1 give t = 0.75.
            if ((da >= 0) != (db >= 0) && kept.count < ClipPolygon::kMaxCorners)
                kept.corner[kept.count++] = Between(a, b, da / (da - db));
        }
        polygon = kept;
    }
    return polygon;
}

}  // namespace rt3d
