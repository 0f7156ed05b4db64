// One mesh's faces as triangles over render vertices: faces are cut into
// triangles in their own plane, and each corner gets the file's normal when
// its face has valid ones, otherwise a normal smoothed over the faces at its
// position (positions the file repeats under other indices included) that
// lean the same way as its own. Corners that end up alike share one vertex.
// The work is shared among the drawing threads and gives the same scene,
// bit for bit, on any number of them.
#pragma once

#include <cstdint>

#include "platform/runtime/core/ingest/mesh_checks.h"
#include "platform/runtime/core/scene/prepared_scene.h"
#include "protocol/scene_records.h"
#include "threads/worker_pool.h"

namespace rt3d {

// Appends the faces that `check` kept of the mesh to `out`; a face's
// material index is taken when it is below `materialCount`, otherwise the
// default material (index `materialCount`) is used. Stops adding faces once
// `out` holds kMaxTriangles triangles. Positions are taken relative to
// `origin`.
void AppendMesh(const Mesh& mesh, const MeshCheck& check, uint32_t materialCount, const double (&origin)[3],
                WorkerPool& pool, PreparedScene& out);

}  // namespace rt3d
