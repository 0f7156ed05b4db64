// The checks of one mesh's records, made once on the drawing threads before
// anything is drawn from them: which faces can be drawn, which of their
// normals and texture coordinates can be used, and which positions they
// name. A face needs corners enough, every position named and finite in
// the renderer's floats; its normals are used when every one it names is
// usable, its texture coordinates when every one it names exists.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/core/ingest/preparation_blocks.h"
#include "platform/runtime/core/math/vector_math.h"
#include "protocol/scene_records.h"

namespace rt3d {

// Whether a position or normal stays finite once in the renderer's floats:
// one that a double holds but a float does not counts as not finite.
bool FitsFloat(const Vec3& v);

inline F3 ToF3(const Vec3& v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }

// The count of a mesh's array, 0 when the array is missing.
inline int32_t CountOf(int32_t count, const void* array) { return array != nullptr && count > 0 ? count : 0; }

// What the check of one face found.
enum FaceCheck : uint8_t { kNotDrawn = 0, kSkipped = 1, kKept = 2, kFileNormals = 4, kUvs = 8 };

// What one block of faces holds.
struct FaceBlockCount {
    uint64_t keptFaces = 0, keptCorners = 0;
    // Kept faces whose normals are computed from the faces around them.
    uint64_t computedFaces = 0;
    // Triangles of the faces with corners enough, kept or not.
    uint64_t triangles = 0;
    // Over the faces with corners enough, the most that the kept faces
    // before one within the block and that face itself come to in
    // triangles: where a block would pass the room left for triangles.
    uint64_t reach = 0;
};

struct MeshCheck {
    Blocks faceBlocks{0};
    SceneArray<uint8_t> face;                // a FaceCheck per face
    std::vector<uint8_t> drawn;         // per position: set where a kept face names it
    SceneArray<F3> normals;                  // per file normal: the unit vector drawn, x not a number where unusable
    std::vector<FaceBlockCount> counts;  // per block of faces
};

MeshCheck CheckMesh(const Mesh& mesh, WorkerPool& pool);

// The triangles that the mesh's faces with corners enough would make.
uint64_t TrianglesOf(const MeshCheck& check);

}  // namespace rt3d
