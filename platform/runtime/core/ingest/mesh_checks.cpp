/*
 * Sorts a mesh's faces into those that can be drawn and those that cannot, in passes spread over a
 * worker pool. The normals are made into units and the positions tested for finiteness first,
 * because the face pass looks both up by index. That pass then gives each face its flags, marks
 * the positions that kept faces name and totals each block of faces. Blocks write to separate
 * elements, except for the position marks, which are stored atomically.
 */
#include "platform/runtime/core/ingest/mesh_checks.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace rt3d {
namespace {

bool IndicesInRange(const int32_t* indices, int32_t count, int32_t limit) {
    for (int32_t k = 0; k < count; ++k)
        if (indices[k] < 0 || indices[k] >= limit) return false;
    return true;
}

// The unit normal of each of the file's normals, worked out once for the
// many corners that name it.
SceneArray<F3> UnitNormals(const Mesh& mesh, WorkerPool& pool) {
    // A count of 0 puts every normal index out of range later, so the kept faces of a mesh without
    // normals are counted as computed.
    const int32_t count = mesh.noNormals ? 0 : CountOf(mesh.normalCount, mesh.normals);
    SceneArray<F3> units(static_cast<std::size_t>(count));
    const Blocks blocks(units.size());
    ForEachBlock(pool, blocks, [&](std::size_t block, int) {
        for (std::size_t i = blocks.Begin(block); i < blocks.End(block); ++i) {
            const Vec3& n = mesh.normals[i];
            const bool usable = FitsFloat(n) && (n.x != 0 || n.y != 0 || n.z != 0);
            units[i] = usable ? NormalizeOr(ToF3(n), F3{0, 0, 1}) : F3{std::numeric_limits<float>::quiet_NaN(), 0, 0};
        }
    });
    return units;
}

// Not a number is the one value unequal to itself, so testing x finds the mark that UnitNormals
// leaves.
bool Usable(const F3& unit) { return unit.x == unit.x; }

}  // namespace

// A coordinate of 1e39 is finite as a double but past the largest float, about 3.4e38, so it turns
// infinite here and fails.
bool FitsFloat(const Vec3& v) {
    const F3 f = ToF3(v);
    return std::isfinite(f.x) && std::isfinite(f.y) && std::isfinite(f.z);
}

MeshCheck CheckMesh(const Mesh& mesh, WorkerPool& pool) {
    const int32_t vertexCount = CountOf(mesh.vertexCount, mesh.vertices);
    const int32_t uvCount = CountOf(mesh.uvCount, mesh.uvs);
    const std::size_t faceCount = static_cast<std::size_t>(CountOf(mesh.faceCount, mesh.faces));
    MeshCheck check;
    check.normals = UnitNormals(mesh, pool);
    const int32_t normalCount = static_cast<int32_t>(check.normals.size());

    SceneArray<uint8_t> finite(static_cast<std::size_t>(vertexCount));
    const Blocks positionBlocks(finite.size());
    ForEachBlock(pool, positionBlocks, [&](std::size_t block, int) {
        for (std::size_t p = positionBlocks.Begin(block); p < positionBlocks.End(block); ++p)
            finite[p] = FitsFloat(mesh.vertices[p]);
    });

    check.faceBlocks = Blocks(faceCount);
    check.face = SceneArray<uint8_t>(faceCount);
    check.drawn.assign(finite.size(), 0);
    check.counts.resize(check.faceBlocks.Number());
    ForEachBlock(pool, check.faceBlocks, [&](std::size_t block, int) {
        FaceBlockCount n;
        uint64_t keptTriangles = 0;
        for (std::size_t f = check.faceBlocks.Begin(block); f < check.faceBlocks.End(block); ++f) {
            const Face& face = mesh.faces[f];
            const int32_t corners = face.cornerCount;
            check.face[f] = kNotDrawn;
            if (corners < 3 || face.vertexIndices == nullptr) continue;
            const uint64_t triangles = static_cast<uint64_t>(corners - 2);
            n.triangles += triangles;
            // If the kept faces so far make 5 triangles and a face of 6 corners follows, reach
            // becomes at least 9 even when that face is then skipped, while keptTriangles stays 5
            // for the next face.
            n.reach = std::max(n.reach, keptTriangles + triangles);
            // Stands unless the face passes the position checks below, as both early exits leave
            // it in place.
            check.face[f] = kSkipped;
            // Must come before the loop over finite, which uses these indices unchecked.
            if (!IndicesInRange(face.vertexIndices, corners, vertexCount)) continue;
            bool drawable = true;
            for (int32_t k = 0; k < corners && drawable; ++k) drawable = finite[face.vertexIndices[k]] != 0;
            if (!drawable) continue;
            bool fileNormals =
                face.normalIndices != nullptr && IndicesInRange(face.normalIndices, corners, normalCount);
            for (int32_t k = 0; k < corners && fileNormals; ++k)
                fileNormals = Usable(check.normals[face.normalIndices[k]]);
            const bool uvs = face.uvIndices != nullptr && IndicesInRange(face.uvIndices, corners, uvCount);
            // Unusable normals or texture coordinates do not drop a face; they only leave their
            // flag off.
            check.face[f] = kKept | (fileNormals ? kFileNormals : 0) | (uvs ? kUvs : 0);
            ++n.keptFaces;
            n.keptCorners += static_cast<uint64_t>(corners);
            n.computedFaces += fileNormals ? 0 : 1;
            keptTriangles += triangles;
            // Blocks that share a position mark it alike.
            for (int32_t k = 0; k < corners; ++k)
                std::atomic_ref<uint8_t>(check.drawn[static_cast<std::size_t>(face.vertexIndices[k])])
                    .store(1, std::memory_order_relaxed);
        }
        check.counts[block] = n;
    });
    return check;
}

uint64_t TrianglesOf(const MeshCheck& check) {
    uint64_t triangles = 0;
    for (const FaceBlockCount& n : check.counts) triangles += n.triangles;
    return triangles;
}

}  // namespace rt3d
