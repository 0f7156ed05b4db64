// One mesh's faces as triangles over render vertices: faces are cut into
// triangles in their own plane, and each corner gets the file's normal when
// its face has valid ones, otherwise a normal smoothed over the faces at its
// position (positions the file repeats under other indices included) that
// lean the same way as its own. Corners that end up alike share one vertex.
// The work is shared among the drawing threads and gives the same scene,
// bit for bit, on any number of them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/core/scene/prepared_scene.h"
#include "platform/runtime/core/worker_pool.h"
#include "protocol/scene_records.h"

namespace rt3d {

// Whether a position or normal stays finite once in the renderer's floats:
// one that a double holds but a float does not counts as not finite.
bool FitsFloat(const Vec3& v);

// The most triangles AppendMesh makes of the mesh's faces.
uint64_t TrianglesOf(const Mesh& mesh);

// A flag for each of the mesh's positions: set where a drawable face (one
// with corners enough, every position named and finite) names it.
std::vector<uint8_t> DrawnPositions(const Mesh& mesh);

// Appends the mesh's drawable faces to `out`; a face's material index is
// taken when it is below `materialCount`, otherwise the default material
// (index `materialCount`) is used. Stops adding faces once `out` holds
// kMaxTriangles triangles. Positions are taken relative to `origin`.
void AppendMesh(const Mesh& mesh, uint32_t materialCount, const double (&origin)[3], WorkerPool& pool,
                PreparedScene& out);

}  // namespace rt3d
