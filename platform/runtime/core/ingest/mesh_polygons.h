// One polygon of a mesh cut into triangles in its own plane. A convex
// polygon (and a triangle) is a fan from its first corner; a concave one,
// such as a ring written as one polygon with a cut to its hole, is cut ear
// by ear, so that no triangle covers what lies outside the polygon.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/core/math/vector_math.h"
#include "protocol/scene_records.h"

namespace rt3d {

// What cutting a polygon needs, kept per thread so that it is allocated
// once for many polygons.
struct PolygonScratch {
    std::vector<double> x, y;
    std::vector<int32_t> previous, next;
};

// Writes the count - 2 triangles of the polygon over
// vertices[indices[0]] .. vertices[indices[count - 1]] (count at least 3)
// to `triangles`, three corner numbers (0 .. count - 1) each, wound as the
// polygon is. `normal` is the polygon's Newell vector.
void TriangulatePolygon(const Vec3* vertices, const int32_t* indices, int32_t count, const F3& normal,
                        PolygonScratch& scratch, uint32_t* triangles);

}  // namespace rt3d
