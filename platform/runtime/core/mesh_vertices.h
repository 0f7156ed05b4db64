// One mesh's faces as triangles over render vertices: faces are split into
// fans, and each corner gets the file's normal when its face has valid ones,
// otherwise a normal smoothed over the faces at its position that meet its
// own at less than about 60 degrees. Corners that end up alike share one
// vertex.
#pragma once

#include "platform/runtime/core/prepared_scene.h"
#include "protocol/scene_records.h"

namespace rt3d {

// Appends the mesh's drawable faces to `out`; a face's material index is
// taken when it is below `materialCount`, otherwise the default material
// (index `materialCount`) is used. Stops adding faces once `out` holds
// kMaxTriangles triangles.
void AppendMesh(const Mesh& mesh, uint32_t materialCount, PreparedScene& out);

}  // namespace rt3d
