#include "platform/runtime/core/ingest/mesh_polygons.h"

#include <cmath>

namespace rt3d {
namespace {

// Cutting ears costs about the square of the corners: a concave polygon of
// more corners keeps the fan, so that one face of a hostile file cannot
// hold up the picture for minutes.
constexpr int32_t kMostCutCorners = 1024;

void Fan(int32_t count, uint32_t* triangles) {
    for (int32_t k = 1; k + 1 < count; ++k, triangles += 3) {
        triangles[0] = 0;
        triangles[1] = static_cast<uint32_t>(k);
        triangles[2] = static_cast<uint32_t>(k + 1);
    }
}

// Twice the signed area of the triangle (a, b, c): above 0 when it turns
// counter-clockwise.
double Turn(const PolygonScratch& s, int32_t a, int32_t b, int32_t c) {
    return (s.x[b] - s.x[a]) * (s.y[c] - s.y[b]) - (s.y[b] - s.y[a]) * (s.x[c] - s.x[b]);
}

bool SamePoint(const PolygonScratch& s, int32_t a, int32_t b) { return s.x[a] == s.x[b] && s.y[a] == s.y[b]; }

// Whether the corner `at` can be cut off with its two neighbours: it turns
// the polygon's way and no other corner lies in the triangle or on its
// edges. Corners at the triangle's own points, as the two sides of a cut to
// a hole have them, do not count.
bool IsEar(const PolygonScratch& s, int32_t at) {
    const int32_t a = s.previous[at], c = s.next[at];
    if (Turn(s, a, at, c) <= 0) return false;
    for (int32_t q = s.next[c]; q != a; q = s.next[q]) {
        if (SamePoint(s, q, a) || SamePoint(s, q, at) || SamePoint(s, q, c)) continue;
        if (Turn(s, a, at, q) >= 0 && Turn(s, at, c, q) >= 0 && Turn(s, c, a, q) >= 0) return false;
    }
    return true;
}

uint32_t* Emit(uint32_t* triangles, int32_t a, int32_t b, int32_t c) {
    triangles[0] = static_cast<uint32_t>(a);
    triangles[1] = static_cast<uint32_t>(b);
    triangles[2] = static_cast<uint32_t>(c);
    return triangles + 3;
}

void CutEars(PolygonScratch& s, int32_t count, uint32_t* triangles) {
    s.previous.resize(static_cast<std::size_t>(count));
    s.next.resize(static_cast<std::size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        s.previous[k] = (k + count - 1) % count;
        s.next[k] = (k + 1) % count;
    }
    int32_t remaining = count, at = 0, tried = 0;
    while (remaining > 3) {
        if (IsEar(s, at)) {
            const int32_t a = s.previous[at], c = s.next[at];
            triangles = Emit(triangles, a, at, c);
            s.next[a] = c;
            s.previous[c] = a;
            --remaining;
            at = c;
            tried = 0;
        } else if (++tried >= remaining) {
            // No ear anywhere: the polygon crosses itself, and what is left
            // of it has no inside to keep; it is closed with a fan.
            for (int32_t b = s.next[at]; s.next[b] != at; b = s.next[b]) triangles = Emit(triangles, at, b, s.next[b]);
            return;
        } else {
            at = s.next[at];
        }
    }
    Emit(triangles, s.previous[at], at, s.next[at]);
}

}  // namespace

void TriangulatePolygon(const Vec3* vertices, const int32_t* indices, int32_t count, const F3& normal,
                        PolygonScratch& s, uint32_t* triangles) {
    // The polygon seen along the axis its normal leans to most, turned so
    // that its corners run counter-clockwise.
    const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    const int dropped = ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
    const float facing = dropped == 0 ? normal.x : (dropped == 1 ? normal.y : normal.z);
    if (count <= 3 || !(facing != 0)) {
        Fan(count, triangles);
        return;
    }
    s.x.resize(static_cast<std::size_t>(count));
    s.y.resize(static_cast<std::size_t>(count));
    const Vec3& origin = vertices[indices[0]];
    for (int32_t k = 0; k < count; ++k) {
        const Vec3& v = vertices[indices[k]];
        const double d[3] = {v.x - origin.x, v.y - origin.y, v.z - origin.z};
        s.x[k] = d[(dropped + 1) % 3];
        s.y[k] = facing > 0 ? d[(dropped + 2) % 3] : -d[(dropped + 2) % 3];
    }
    bool convex = true;
    for (int32_t k = 0; k < count && convex; ++k) convex = Turn(s, k, (k + 1) % count, (k + 2) % count) >= 0;
    if (convex || count > kMostCutCorners) {
        Fan(count, triangles);
        return;
    }
    CutEars(s, count, triangles);
}

}  // namespace rt3d
