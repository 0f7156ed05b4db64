#include "platform/runtime/core/ingest/mesh_vertices.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/runtime/core/ingest/mesh_polygons.h"
#include "platform/runtime/core/ingest/position_weld.h"
#include "platform/runtime/core/ingest/preparation_hashing.h"
#include "platform/runtime/core/ingest/scene_limits.h"

namespace rt3d {
namespace {

// Faces that lean less than this apart from the first face of a cluster at
// a position are smoothed with it.
constexpr float kSmoothingCosine = 0.5f;  // cos 60 degrees
// The corners of a position up to this many find their like among the
// vertices made so far by looking at each; more look them up in a table,
// so that a position shared by many faces costs no more per corner.
constexpr uint32_t kScannedCorners = 16;

// A run of a face's corners, one after another, whose positions (welded)
// lie in one block of positions, in that block's list. A run ends at the
// first corner whose position lies elsewhere: a face is gathered corner by
// corner only where its run lies, so that a polygon of a million corners
// across all the blocks costs no more than its corners.
struct FaceRun {
    uint32_t face;
    uint32_t corner;  // the number of its first corner among the mesh's kept corners
    uint32_t from;    // its first corner within the face
};

// One kept corner, as the vertices of its position are made from it.
struct CornerRecord {
    uint32_t root;    // its position, welded
    uint32_t corner;  // its number among the mesh's kept corners, in face order
    int32_t normal;   // the file's normal, or ~face when it is computed
    int32_t uv;       // -1 for none
};

// The faces taken: those before `end`, and for each block of faces up to
// the one that holds `end`, the kept faces and corners before it.
struct FaceSpan {
    std::size_t end = 0;
    std::vector<uint64_t> faceBase, cornerBase;  // one extra at the end: the totals

    std::size_t Blocks() const { return faceBase.size() - 1; }
    uint64_t TrianglesBefore(std::size_t block) const { return cornerBase[block] - 2 * faceBase[block]; }
};

// Faces are taken in order up to the room for triangles: a face that does
// not fit ends the mesh, as the faces after it would not fit in the scene's
// order either.
FaceSpan SpanOf(const Mesh& mesh, const MeshCheck& check, uint64_t room) {
    FaceSpan span;
    span.end = check.faceBlocks.count;
    uint64_t faces = 0, corners = 0;
    for (std::size_t block = 0; block < check.counts.size(); ++block) {
        span.faceBase.push_back(faces);
        span.cornerBase.push_back(corners);
        const FaceBlockCount& n = check.counts[block];
        if (corners - 2 * faces + n.reach <= room) {
            faces += n.keptFaces;
            corners += n.keptCorners;
            continue;
        }
        for (std::size_t f = check.faceBlocks.Begin(block); f < check.faceBlocks.End(block); ++f) {
            if (check.face[f] == kNotDrawn) continue;
            const auto count = static_cast<uint64_t>(mesh.faces[f].cornerCount);
            if (corners - 2 * faces + count - 2 > room) {
                span.end = f;
                break;
            }
            if ((check.face[f] & kKept) != 0) ++faces, corners += count;
        }
        break;
    }
    span.faceBase.push_back(faces);
    span.cornerBase.push_back(corners);
    return span;
}

// Runs body(face) for the kept faces of one block of the span, in order.
template <typename Body>
void ForKeptFaces(const MeshCheck& check, const FaceSpan& span, std::size_t block, Body&& body) {
    const std::size_t end = std::min(check.faceBlocks.End(block), span.end);
    for (std::size_t f = check.faceBlocks.Begin(block); f < end; ++f)
        if ((check.face[f] & kKept) != 0) body(f);
}

// The positions that the span's faces name: those the check found, unless
// the span leaves faces out.
std::vector<uint8_t> PositionsCut(const Mesh& mesh, const MeshCheck& check, const FaceSpan& span) {
    std::vector<uint8_t> used(check.drawn.size());
    for (std::size_t block = 0; block < span.Blocks(); ++block)
        ForKeptFaces(check, span, block, [&](std::size_t f) {
            const Face& face = mesh.faces[f];
            for (int32_t k = 0; k < face.cornerCount; ++k) used[static_cast<std::size_t>(face.vertexIndices[k])] = 1;
        });
    return used;
}

F3 NewellVector(const Vec3* vertices, const int32_t* indices, int32_t count) {
    // Relative to the first corner, so that far-off meshes keep their precision.
    const Vec3 origin = vertices[indices[0]];
    double nx = 0, ny = 0, nz = 0;
    for (int32_t k = 0; k < count; ++k) {
        const Vec3& a = vertices[indices[k]];
        const Vec3& b = vertices[indices[(k + 1) % count]];
        const double ax = a.x - origin.x, ay = a.y - origin.y, az = a.z - origin.z;
        const double bx = b.x - origin.x, by = b.y - origin.y, bz = b.z - origin.z;
        nx += (ay - by) * (az + bz);
        ny += (az - bz) * (ax + bx);
        nz += (ax - bx) * (ay + by);
    }
    return {static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz)};
}

bool SameVertex(const RenderVertex& a, const RenderVertex& b) {
    return a.normal.x == b.normal.x && a.normal.y == b.normal.y && a.normal.z == b.normal.z && a.u == b.u &&
           a.v == b.v;
}

uint32_t HashOf(const RenderVertex& v) { return Mix(Mix(HashOf(v.normal), HashBits(v.u)), HashBits(v.v)); }

// Faces at one position that lean the same way: their summed Newell vectors
// give the normal of each corner of theirs there.
struct Cluster {
    F3 first;  // the unit normal of the cluster's first face
    F3 sum;
};

// What a drawing thread reuses from one block of positions to the next; on
// a cache line of its own, as the threads change theirs all the time.
struct alignas(64) GroupScratch {
    std::vector<CornerRecord> gathered;  // the block's corners, in order
    std::vector<uint32_t> groupEnd;      // per position of the block, into `sorted`
    std::vector<CornerRecord> sorted;    // the block's corners by position, in order
    std::vector<Cluster> clusters;
    std::vector<int32_t> clusterOf;  // per corner of the position
    std::vector<int32_t> table;      // vertex lookup, -1 where empty
    PolygonScratch polygon;
    std::vector<uint32_t> triangles;
};

// What the vertices of the mesh's positions are made from.
struct VertexSources {
    const Mesh& mesh;
    const SceneArray<F3>& normals;  // the file's, as units
    const SceneArray<F3>& area;     // per face whose normals are computed: its Newell vector
};

// Each corner's cluster among the corners of one position, in their order.
// The first faces of the clusters lean more than 60 degrees apart, and no
// more than 12 directions can: so however many faces meet at a position,
// each corner is compared with at most 12 others.
void FindClusters(const VertexSources& from, const CornerRecord* group, uint32_t size, GroupScratch& s) {
    s.clusters.clear();
    s.clusterOf.resize(size);
    for (uint32_t i = 0; i < size; ++i) {
        s.clusterOf[i] = -1;
        if (group[i].normal >= 0) continue;
        const F3& area = from.area[static_cast<std::size_t>(~group[i].normal)];
        const F3 unit = NormalizeOr(area, F3{});
        if (unit.x == 0 && unit.y == 0 && unit.z == 0) continue;
        std::size_t j = 0;
        while (j < s.clusters.size() && Dot(s.clusters[j].first, unit) < kSmoothingCosine) ++j;
        if (j == s.clusters.size()) s.clusters.push_back({unit, F3{}});
        s.clusters[j].sum = s.clusters[j].sum + area;
        s.clusterOf[i] = static_cast<int32_t>(j);
    }
}

RenderVertex VertexOf(const VertexSources& from, const CornerRecord& r, const F3& position, int32_t cluster,
                      const GroupScratch& s) {
    RenderVertex v;
    v.position = position;
    if (r.normal >= 0)
        v.normal = from.normals[static_cast<std::size_t>(r.normal)];
    else
        v.normal = NormalizeOr(cluster >= 0 ? s.clusters[static_cast<std::size_t>(cluster)].sum : F3{}, F3{0, 0, 1});
    if (r.uv >= 0) {
        v.u = static_cast<float>(from.mesh.uvs[r.uv].u);
        v.v = static_cast<float>(from.mesh.uvs[r.uv].v);
        if (!std::isfinite(v.u) || !std::isfinite(v.v)) v.u = v.v = 0;
    }
    return v;
}

// The distinct vertices of one position's corners, appended to `vertices`;
// `vertexOf` gets each corner's index there.
void AddGroupVertices(const VertexSources& from, const CornerRecord* group, uint32_t size, const F3& position,
                      GroupScratch& s, std::vector<RenderVertex>& vertices, uint32_t* vertexOf) {
    FindClusters(from, group, size, s);
    const std::size_t first = vertices.size();
    if (size <= kScannedCorners) {
        for (uint32_t i = 0; i < size; ++i) {
            const RenderVertex v = VertexOf(from, group[i], position, s.clusterOf[i], s);
            std::size_t found = first;
            while (found < vertices.size() && !SameVertex(vertices[found], v)) ++found;
            if (found == vertices.size()) vertices.push_back(v);
            vertexOf[group[i].corner] = static_cast<uint32_t>(found);
        }
        return;
    }
    s.table.assign(TableSize(size), -1);
    const std::size_t mask = s.table.size() - 1;
    for (uint32_t i = 0; i < size; ++i) {
        const RenderVertex v = VertexOf(from, group[i], position, s.clusterOf[i], s);
        std::size_t slot = HashOf(v) & mask;
        while (s.table[slot] >= 0 && !SameVertex(vertices[first + static_cast<std::size_t>(s.table[slot])], v))
            slot = (slot + 1) & mask;
        if (s.table[slot] < 0) {
            s.table[slot] = static_cast<int32_t>(vertices.size() - first);
            vertices.push_back(v);
        }
        vertexOf[group[i].corner] = static_cast<uint32_t>(first + static_cast<std::size_t>(s.table[slot]));
    }
}

// The corners of the runs listed for a block of positions, in their order.
void GatherCorners(const Mesh& mesh, const MeshCheck& check, const SceneArray<uint32_t>& root, const FaceRun* runs,
                   std::size_t count, std::size_t firstPosition, std::size_t positions, GroupScratch& s) {
    s.gathered.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const FaceRun& run = runs[i];
        const Face& face = mesh.faces[run.face];
        const uint8_t found = check.face[run.face];
        for (auto k = static_cast<int32_t>(run.from); k < face.cornerCount; ++k) {
            const uint32_t at = root[face.vertexIndices[k]];
            if (at - firstPosition >= positions) break;
            const int32_t normal =
                (found & kFileNormals) != 0 ? face.normalIndices[k] : ~static_cast<int32_t>(run.face);
            s.gathered.push_back({at, run.corner + static_cast<uint32_t>(k) - run.from, normal,
                                  (found & kUvs) != 0 ? face.uvIndices[k] : -1});
        }
    }
}

// The gathered corners sorted by position, in their order within each
// position, and the vertices made of each position's.
void AddBlockVertices(const VertexSources& from, std::size_t firstPosition, std::size_t positions,
                      const SceneArray<F3>& placed, GroupScratch& s, std::vector<RenderVertex>& vertices,
                      uint32_t* vertexOf) {
    s.groupEnd.assign(positions + 1, 0);
    for (const CornerRecord& r : s.gathered) ++s.groupEnd[r.root - firstPosition + 1];
    for (std::size_t p = 0; p < positions; ++p) s.groupEnd[p + 1] += s.groupEnd[p];
    s.sorted.resize(s.gathered.size());
    for (const CornerRecord& r : s.gathered) s.sorted[s.groupEnd[r.root - firstPosition]++] = r;
    // Most positions give one vertex, those on a seam two; grown from
    // nothing, the block's vertices would be copied several times over.
    vertices.reserve(positions + positions / 4);
    uint32_t begin = 0;
    for (std::size_t p = 0; p < positions; ++p) {
        const uint32_t end = s.groupEnd[p];
        if (end > begin)
            AddGroupVertices(from, s.sorted.data() + begin, end - begin, placed[firstPosition + p], s, vertices,
                             vertexOf);
        begin = end;
    }
}

// Runs body(block, from) for each run of the face's corners whose
// positions (welded) lie in one block of positions, `from` being its first
// corner.
template <typename Body>
void ForRuns(const Face& face, const SceneArray<uint32_t>& root, std::size_t blockSize, Body&& body) {
    std::size_t previous = SIZE_MAX;
    for (int32_t k = 0; k < face.cornerCount; ++k) {
        const std::size_t block = root[face.vertexIndices[k]] / blockSize;
        if (block != previous) body(block, static_cast<uint32_t>(k));
        previous = block;
    }
}

// What the steps of one mesh's append share.
struct MeshWork {
    const Mesh& mesh;
    const MeshCheck& check;
    const FaceSpan& span;
    WorkerPool& pool;
    std::vector<GroupScratch>& scratch;  // per thread
};

// The mesh's positions in the renderer's floats, relative to the scene's
// centre, and each one's first at the same place.
struct Placement {
    Blocks blocks;
    SceneArray<F3> placed;
    SceneArray<uint32_t> root;
};

Placement Place(const MeshWork& w, const std::vector<uint8_t>& used, const double (&origin)[3]) {
    Placement at{Blocks(used.size()), SceneArray<F3>(used.size()), SceneArray<uint32_t>()};
    ForEachBlock(w.pool, at.blocks, [&](std::size_t block, int) {
        for (std::size_t p = at.blocks.Begin(block); p < at.blocks.End(block); ++p) {
            const Vec3& v = w.mesh.vertices[p];
            if (used[p] != 0) at.placed[p] = ToF3({v.x - origin[0], v.y - origin[1], v.z - origin[2]});
        }
    });
    at.root = WeldPositions(at.placed, used, w.pool);
    return at;
}

// For each block of positions, the runs of corners that lie in it, in
// their order; for each corner, the block of positions where its vertex is
// made; for each face whose normals are computed, its Newell vector.
struct FaceLists {
    std::vector<uint32_t> start;  // per block of positions, into `runs`; the total at the end
    SceneArray<FaceRun> runs;
    SceneArray<uint16_t> blockOfCorner;
    SceneArray<F3> area;
};

// A face's material: its own when the scene has it, otherwise the default
// material, which comes after the scene's.
uint16_t MaterialOf(const Face& face, uint32_t materialCount) {
    const bool known = face.materialIndex >= 0 && static_cast<uint32_t>(face.materialIndex) < materialCount;
    return static_cast<uint16_t>(known ? static_cast<uint32_t>(face.materialIndex) : materialCount);
}

// Each block of faces counts the runs it gives each block of positions, and
// then puts them where that block's list has room for them. On the way
// `materialOf` gets the material of each of the span's triangles, so that
// a mesh of triangles alone needs no further pass over its face records.
FaceLists ListFaces(const MeshWork& w, const Placement& at, uint32_t corners, uint32_t materialCount,
                    uint16_t* materialOf) {
    const std::size_t faceBlocks = w.span.Blocks(), positionBlocks = at.blocks.Number();
    static_assert(kMostBlocks <= 0xFFFF, "a block of positions is held in 16 bits");
    std::vector<uint32_t> where(faceBlocks * positionBlocks, 0);
    w.pool.Run(static_cast<uint32_t>(faceBlocks), [&](uint32_t block, int) {
        uint32_t* counts = &where[block * positionBlocks];
        ForKeptFaces(w.check, w.span, block, [&](std::size_t f) {
            ForRuns(w.mesh.faces[f], at.root, at.blocks.size,
                    [&](std::size_t positionBlock, uint32_t) { ++counts[positionBlock]; });
        });
    });
    FaceLists lists;
    lists.start = PlaceInBuckets(where, faceBlocks, positionBlocks);
    uint64_t computedFaces = 0;
    for (std::size_t block = 0; block < faceBlocks; ++block) computedFaces += w.check.counts[block].computedFaces;
    lists.area = SceneArray<F3>(computedFaces > 0 ? w.check.faceBlocks.count : 0);
    lists.runs = SceneArray<FaceRun>(lists.start.back());
    lists.blockOfCorner = SceneArray<uint16_t>(corners);
    w.pool.Run(static_cast<uint32_t>(faceBlocks), [&](uint32_t block, int) {
        uint32_t* next = &where[block * positionBlocks];
        auto corner = static_cast<uint32_t>(w.span.cornerBase[block]);
        uint16_t* material = materialOf + w.span.TrianglesBefore(block);
        ForKeptFaces(w.check, w.span, block, [&](std::size_t f) {
            const Face& face = w.mesh.faces[f];
            material = std::fill_n(material, face.cornerCount - 2, MaterialOf(face, materialCount));
            if ((w.check.face[f] & kFileNormals) == 0)
                lists.area[f] = NewellVector(w.mesh.vertices, face.vertexIndices, face.cornerCount);
            for (int32_t k = 0; k < face.cornerCount; ++k)
                lists.blockOfCorner[corner + static_cast<uint32_t>(k)] =
                    static_cast<uint16_t>(at.root[face.vertexIndices[k]] / at.blocks.size);
            ForRuns(face, at.root, at.blocks.size, [&](std::size_t positionBlock, uint32_t from) {
                lists.runs[next[positionBlock]++] = {static_cast<uint32_t>(f), corner + from, from};
            });
            corner += static_cast<uint32_t>(face.cornerCount);
        });
    });
    return lists;
}

// Each block of positions gathers its vertices apart; they take their
// places in the scene in the order of the blocks, whichever thread made
// them, and `vertexOf` gets each corner's index there.
void AddVertices(const MeshWork& w, const Placement& at, const FaceLists& lists, uint32_t corners, uint32_t* vertexOf,
                 PreparedScene& out) {
    const VertexSources from{w.mesh, w.check.normals, lists.area};
    std::vector<std::vector<RenderVertex>> blockVertices(at.blocks.Number());
    ForEachBlock(w.pool, at.blocks, [&](std::size_t block, int thread) {
        GroupScratch& s = w.scratch[static_cast<std::size_t>(thread)];
        const std::size_t first = at.blocks.Begin(block), positions = at.blocks.End(block) - first;
        GatherCorners(w.mesh, w.check, at.root, lists.runs.data() + lists.start[block],
                      lists.start[block + 1] - lists.start[block], first, positions, s);
        // Built apart and moved in whole: the vectors of neighbouring
        // blocks share cache lines, and each vertex added writes to its
        // vector's end.
        std::vector<RenderVertex> vertices;
        AddBlockVertices(from, first, positions, at.placed, s, vertices, vertexOf);
        blockVertices[block] = std::move(vertices);
    });
    std::vector<uint32_t> blockBase(blockVertices.size());
    std::size_t vertexCount = out.vertices.size();
    for (std::size_t b = 0; b < blockVertices.size(); ++b) {
        blockBase[b] = static_cast<uint32_t>(vertexCount);
        vertexCount += blockVertices[b].size();
    }
    out.vertices.Grow(vertexCount);
    ForEachBlock(w.pool, at.blocks, [&](std::size_t block, int) {
        std::vector<RenderVertex>& vertices = blockVertices[block];
        std::copy(vertices.begin(), vertices.end(), out.vertices.data() + blockBase[block]);
        std::vector<RenderVertex>().swap(vertices);
    });
    const Blocks cornerBlocks(corners);
    ForEachBlock(w.pool, cornerBlocks, [&](std::size_t block, int) {
        for (std::size_t k = cornerBlocks.Begin(block); k < cornerBlocks.End(block); ++k)
            vertexOf[k] += blockBase[lists.blockOfCorner[k]];
    });
}

// The triangles of the faces, cut in their planes, as the scene's indices.
void AddTriangles(const MeshWork& w, std::size_t firstTriangle, const uint32_t* vertexOf, PreparedScene& out) {
    w.pool.Run(static_cast<uint32_t>(w.span.Blocks()), [&](uint32_t block, int thread) {
        GroupScratch& s = w.scratch[static_cast<std::size_t>(thread)];
        std::size_t triangle = firstTriangle + w.span.TrianglesBefore(block);
        auto corner = static_cast<uint32_t>(w.span.cornerBase[block]);
        ForKeptFaces(w.check, w.span, block, [&](std::size_t f) {
            const Face& face = w.mesh.faces[f];
            const int32_t count = face.cornerCount;
            s.triangles.resize(3 * static_cast<std::size_t>(count - 2));
            const F3 normal = count > 3 ? NewellVector(w.mesh.vertices, face.vertexIndices, count) : F3{};
            TriangulatePolygon(w.mesh.vertices, face.vertexIndices, count, normal, s.polygon, s.triangles.data());
            for (std::size_t j = 0; j < s.triangles.size(); ++j)
                out.indices[3 * triangle + j] = vertexOf[corner + s.triangles[j]];
            triangle += static_cast<std::size_t>(count - 2);
            corner += static_cast<uint32_t>(count);
        });
    });
}

}  // namespace

void AppendMesh(const Mesh& mesh, const MeshCheck& check, uint32_t materialCount, const double (&origin)[3],
                WorkerPool& pool, PreparedScene& out) {
    const FaceSpan span = SpanOf(mesh, check, kMaxTriangles - out.TriangleCount());
    const auto corners = static_cast<uint32_t>(span.cornerBase.back());
    if (corners == 0) return;
    const std::vector<uint8_t> cut =
        span.end < check.faceBlocks.count ? PositionsCut(mesh, check, span) : std::vector<uint8_t>();
    std::vector<GroupScratch> scratch(static_cast<std::size_t>(pool.Threads()));
    const MeshWork w{mesh, check, span, pool, scratch};
    const Placement at = Place(w, cut.empty() ? check.drawn : cut, origin);

    // A face of n corners gives n - 2 triangles. When every face is a
    // triangle, each corner's vertex is an index of the scene's as it is.
    const std::size_t firstTriangle = out.materialOf.size();
    const std::size_t triangles = corners - 2 * span.faceBase.back();
    const bool cornersAreIndices = corners == 3 * triangles;
    out.indices.Grow(out.indices.size() + 3 * triangles);
    out.materialOf.Grow(firstTriangle + triangles);
    const FaceLists lists = ListFaces(w, at, corners, materialCount, out.materialOf.data() + firstTriangle);
    SceneArray<uint32_t> vertexSlots(cornersAreIndices ? 0 : corners);
    uint32_t* vertexOf = cornersAreIndices ? out.indices.data() + 3 * firstTriangle : vertexSlots.data();
    AddVertices(w, at, lists, corners, vertexOf, out);
    if (!cornersAreIndices) AddTriangles(w, firstTriangle, vertexOf, out);
}

}  // namespace rt3d
