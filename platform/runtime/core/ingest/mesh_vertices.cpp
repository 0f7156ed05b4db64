#include "platform/runtime/core/ingest/mesh_vertices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/runtime/core/ingest/mesh_polygons.h"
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
// Faces, positions and corners go to the drawing threads in blocks of this
// many, so that handing them out costs little beside the work.
constexpr std::size_t kBlock = 4096;

// An array whose elements stay unset until written: the threads that fill
// it are the first to touch its pages, where a vector would clear them all
// on the calling thread first.
template <typename T>
class Slots {
public:
    explicit Slots(std::size_t size = 0)
        : data_(size > 0 ? static_cast<T*>(::operator new(size * sizeof(T))) : nullptr), size_(size) {}
    T& operator[](std::size_t i) { return data_.get()[i]; }
    const T& operator[](std::size_t i) const { return data_.get()[i]; }
    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    const T* begin() const { return data_.get(); }
    const T* end() const { return data_.get() + size_; }
    std::size_t size() const { return size_; }

private:
    struct Release {
        void operator()(T* p) const { ::operator delete(p); }
    };
    std::unique_ptr<T, Release> data_;
    std::size_t size_;
};

int32_t CountOf(int32_t count, const void* array) { return array != nullptr && count > 0 ? count : 0; }

F3 ToF3(const Vec3& v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }

// Runs body(begin, end, thread) over [0, count) in blocks on the pool.
template <typename Body>
void ForBlocks(WorkerPool& pool, std::size_t count, Body&& body) {
    pool.Run(static_cast<uint32_t>((count + kBlock - 1) / kBlock), [&](uint32_t block, int thread) {
        const std::size_t begin = static_cast<std::size_t>(block) * kBlock;
        body(begin, std::min(count, begin + kBlock), thread);
    });
}

// A face with corners enough and their positions named; its indices are
// checked as it is read.
bool MayDraw(const Face& face) { return face.cornerCount >= 3 && face.vertexIndices != nullptr; }

bool IndicesInRange(const int32_t* indices, int32_t count, int32_t limit) {
    for (int32_t k = 0; k < count; ++k)
        if (indices[k] < 0 || indices[k] >= limit) return false;
    return true;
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

// What the check of one face found.
enum FaceCheck : uint8_t { kNotDrawn = 0, kSkipped = 1, kKept = 2, kFileNormals = 4, kUvs = 8 };

// The mesh's drawable faces and their corners, checked once.
struct Corners {
    std::vector<int32_t> faceOf;      // per kept face, its index in the mesh
    std::vector<uint32_t> faceStart;  // per kept face, into the corner arrays; one extra at the end
    Slots<uint16_t> faceMaterial;
    Slots<F3> faceArea;  // Newell's vector: normal times twice the area
    Slots<F3> faceUnit;
    Slots<int32_t> position, normal, uv;  // per corner; -1 when the face has none
    Slots<uint32_t> face;                 // per corner
};

std::vector<uint8_t> CheckFaces(const Mesh& mesh, int32_t vertexCount, int32_t normalCount, int32_t uvCount,
                                WorkerPool& pool) {
    std::vector<uint8_t> finitePosition(static_cast<std::size_t>(vertexCount));
    ForBlocks(pool, finitePosition.size(), [&](std::size_t begin, std::size_t end, int) {
        for (std::size_t i = begin; i < end; ++i) finitePosition[i] = FitsFloat(mesh.vertices[i]);
    });
    std::vector<uint8_t> usableNormal(static_cast<std::size_t>(normalCount));
    ForBlocks(pool, usableNormal.size(), [&](std::size_t begin, std::size_t end, int) {
        for (std::size_t i = begin; i < end; ++i) {
            const Vec3& n = mesh.normals[i];
            usableNormal[i] = FitsFloat(n) && (n.x != 0 || n.y != 0 || n.z != 0);
        }
    });
    std::vector<uint8_t> check(static_cast<std::size_t>(CountOf(mesh.faceCount, mesh.faces)));
    ForBlocks(pool, check.size(), [&](std::size_t begin, std::size_t end, int) {
        for (std::size_t f = begin; f < end; ++f) {
            const Face& face = mesh.faces[f];
            const int32_t corners = face.cornerCount;
            if (!MayDraw(face)) continue;
            check[f] = kSkipped;
            if (!IndicesInRange(face.vertexIndices, corners, vertexCount)) continue;
            bool finite = true;
            for (int32_t k = 0; k < corners && finite; ++k) finite = finitePosition[face.vertexIndices[k]] != 0;
            if (!finite) continue;
            bool fileNormals = face.normalIndices != nullptr && IndicesInRange(face.normalIndices, corners, normalCount);
            for (int32_t k = 0; k < corners && fileNormals; ++k) fileNormals = usableNormal[face.normalIndices[k]] != 0;
            const bool uvs = face.uvIndices != nullptr && IndicesInRange(face.uvIndices, corners, uvCount);
            check[f] = kKept | (fileNormals ? kFileNormals : 0) | (uvs ? kUvs : 0);
        }
    });
    return check;
}

Corners CollectCorners(const Mesh& mesh, uint32_t materialCount, uint32_t triangleRoom, WorkerPool& pool) {
    const int32_t vertexCount = CountOf(mesh.vertexCount, mesh.vertices);
    const int32_t normalCount = mesh.noNormals ? 0 : CountOf(mesh.normalCount, mesh.normals);
    const std::vector<uint8_t> check =
        CheckFaces(mesh, vertexCount, normalCount, CountOf(mesh.uvCount, mesh.uvs), pool);

    // Which faces are kept, in order, up to the room for triangles: a face
    // that does not fit ends the mesh, as the faces after it would not fit
    // in the scene's order either.
    Corners c;
    c.faceOf.reserve(check.size());
    c.faceStart.reserve(check.size() + 1);
    c.faceStart.push_back(0);
    uint64_t triangles = 0, corners = 0;
    for (std::size_t f = 0; f < check.size(); ++f) {
        if (check[f] == kNotDrawn) continue;
        const int32_t count = mesh.faces[f].cornerCount;
        if (triangles + static_cast<uint64_t>(count - 2) > triangleRoom) break;
        if ((check[f] & kKept) == 0) continue;
        c.faceOf.push_back(static_cast<int32_t>(f));
        corners += static_cast<uint64_t>(count);
        c.faceStart.push_back(static_cast<uint32_t>(corners));
        triangles += static_cast<uint64_t>(count - 2);
    }
    const std::size_t faces = c.faceOf.size();
    c.faceMaterial = Slots<uint16_t>(faces);
    c.faceArea = Slots<F3>(faces);
    c.faceUnit = Slots<F3>(faces);
    for (Slots<int32_t>* perCorner : {&c.position, &c.normal, &c.uv}) *perCorner = Slots<int32_t>(corners);
    c.face = Slots<uint32_t>(corners);
    ForBlocks(pool, faces, [&](std::size_t begin, std::size_t end, int) {
        for (std::size_t i = begin; i < end; ++i) {
            const Face& face = mesh.faces[c.faceOf[i]];
            const uint8_t found = check[static_cast<std::size_t>(c.faceOf[i])];
            for (uint32_t k = c.faceStart[i], j = 0; k < c.faceStart[i + 1]; ++k, ++j) {
                c.position[k] = face.vertexIndices[j];
                c.normal[k] = (found & kFileNormals) != 0 ? face.normalIndices[j] : -1;
                c.uv[k] = (found & kUvs) != 0 ? face.uvIndices[j] : -1;
                c.face[k] = static_cast<uint32_t>(i);
            }
            const bool known = face.materialIndex >= 0 && static_cast<uint32_t>(face.materialIndex) < materialCount;
            c.faceMaterial[i] = static_cast<uint16_t>(known ? static_cast<uint32_t>(face.materialIndex) : materialCount);
            c.faceArea[i] = NewellVector(mesh.vertices, face.vertexIndices, face.cornerCount);
            c.faceUnit[i] = NormalizeOr(c.faceArea[i], F3{});
        }
    });
    return c;
}

uint32_t Bits(float f) {
    // +0 and -0 are one position.
    f += 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

uint32_t Mix(uint32_t hash, uint32_t word) {
    hash ^= word + 0x9e3779b9u + (hash << 6) + (hash >> 2);
    return hash;
}

uint32_t HashOf(const F3& p) { return Mix(Mix(Mix(0, Bits(p.x)), Bits(p.y)), Bits(p.z)); }

std::size_t TableSize(std::size_t entries) {
    std::size_t size = 16;
    while (size < 2 * entries) size *= 2;
    return size;
}

// For each position, the first index with the same place in the renderer's
// floats: a file repeats a position under another index along the seams of
// its texture, and the surface must not part there. On one thread: entered
// by the threads at once, the table cost three times as much.
Slots<int32_t> WeldPositions(const Slots<F3>& placed, const std::vector<uint8_t>& used) {
    Slots<int32_t> first(placed.size());
    std::vector<int32_t> table(TableSize(placed.size()), -1);
    const std::size_t mask = table.size() - 1;
    for (std::size_t p = 0; p < placed.size(); ++p) {
        first[p] = static_cast<int32_t>(p);
        if (used[p] == 0) continue;
        const F3& at = placed[p];
        for (std::size_t slot = HashOf(at) & mask;; slot = (slot + 1) & mask) {
            const int32_t other = table[slot];
            if (other < 0) {
                table[slot] = static_cast<int32_t>(p);
                break;
            }
            const F3& o = placed[static_cast<std::size_t>(other)];
            if (o.x == at.x && o.y == at.y && o.z == at.z) {
                first[p] = other;
                break;
            }
        }
    }
    return first;
}

bool SameVertex(const RenderVertex& a, const RenderVertex& b) {
    return a.normal.x == b.normal.x && a.normal.y == b.normal.y && a.normal.z == b.normal.z && a.u == b.u &&
           a.v == b.v;
}

uint32_t HashOf(const RenderVertex& v) {
    return Mix(Mix(HashOf(v.normal), Bits(v.u)), Bits(v.v));
}

// Faces at one position that lean the same way: their summed Newell vectors
// give the normal of each corner of theirs there.
struct Cluster {
    F3 first;  // the unit normal of the cluster's first face
    F3 sum;
};

// What a drawing thread reuses from one position to the next; on a cache
// line of its own, as the threads change theirs all the time.
struct alignas(64) GroupScratch {
    std::vector<Cluster> clusters;
    std::vector<int32_t> clusterOf;  // per corner of the position
    std::vector<int32_t> table;      // vertex lookup, -1 where empty
    PolygonScratch polygon;
    std::vector<uint32_t> triangles;
};

struct Grouping {
    std::vector<uint32_t> start;   // per position, into `corners`; one extra at the end
    Slots<uint32_t> corners;        // corner numbers, by welded position, in order
};

Grouping GroupByPosition(const Corners& c, const Slots<int32_t>& welded) {
    const uint32_t cornerCount = static_cast<uint32_t>(c.position.size());
    Grouping g;
    g.start.assign(welded.size() + 1, 0);
    for (uint32_t k = 0; k < cornerCount; ++k) ++g.start[static_cast<std::size_t>(welded[c.position[k]]) + 1];
    for (std::size_t p = 0; p < welded.size(); ++p) g.start[p + 1] += g.start[p];
    g.corners = Slots<uint32_t>(cornerCount);
    std::vector<uint32_t> fill(g.start.begin(), g.start.end() - 1);
    for (uint32_t k = 0; k < cornerCount; ++k) g.corners[fill[static_cast<std::size_t>(welded[c.position[k]])]++] = k;
    return g;
}

// Each corner's cluster among the corners of one position, in their order.
// The first faces of the clusters lean more than 60 degrees apart, and no
// more than 12 directions can: so however many faces meet at a position,
// each corner is compared with at most 12 others.
void FindClusters(const Corners& c, const uint32_t* group, uint32_t size, GroupScratch& s) {
    s.clusters.clear();
    s.clusterOf.resize(size);
    for (uint32_t i = 0; i < size; ++i) {
        s.clusterOf[i] = -1;
        if (c.normal[group[i]] >= 0) continue;
        const uint32_t face = c.face[group[i]];
        const F3 unit = c.faceUnit[face];
        if (unit.x == 0 && unit.y == 0 && unit.z == 0) continue;
        std::size_t j = 0;
        while (j < s.clusters.size() && Dot(s.clusters[j].first, unit) < kSmoothingCosine) ++j;
        if (j == s.clusters.size()) s.clusters.push_back({unit, F3{}});
        s.clusters[j].sum = s.clusters[j].sum + c.faceArea[face];
        s.clusterOf[i] = static_cast<int32_t>(j);
    }
}

RenderVertex VertexOf(const Mesh& mesh, const Corners& c, uint32_t k, const F3& position, int32_t cluster,
                      const GroupScratch& s) {
    RenderVertex v;
    v.position = position;
    if (c.normal[k] >= 0)
        v.normal = NormalizeOr(ToF3(mesh.normals[c.normal[k]]), F3{0, 0, 1});
    else
        v.normal = NormalizeOr(cluster >= 0 ? s.clusters[static_cast<std::size_t>(cluster)].sum : F3{}, F3{0, 0, 1});
    if (c.uv[k] >= 0) {
        v.u = static_cast<float>(mesh.uvs[c.uv[k]].u);
        v.v = static_cast<float>(mesh.uvs[c.uv[k]].v);
        if (!std::isfinite(v.u) || !std::isfinite(v.v)) v.u = v.v = 0;
    }
    return v;
}

// The distinct vertices of one position's corners, appended to `vertices`;
// `vertexOf` gets each corner's index there.
void AddGroupVertices(const Mesh& mesh, const Corners& c, const uint32_t* group, uint32_t size, const F3& position,
                      GroupScratch& s, std::vector<RenderVertex>& vertices, Slots<uint32_t>& vertexOf) {
    FindClusters(c, group, size, s);
    const std::size_t first = vertices.size();
    if (size <= kScannedCorners) {
        for (uint32_t i = 0; i < size; ++i) {
            const RenderVertex v = VertexOf(mesh, c, group[i], position, s.clusterOf[i], s);
            std::size_t found = first;
            while (found < vertices.size() && !SameVertex(vertices[found], v)) ++found;
            if (found == vertices.size()) vertices.push_back(v);
            vertexOf[group[i]] = static_cast<uint32_t>(found);
        }
        return;
    }
    s.table.assign(TableSize(size), -1);
    const std::size_t mask = s.table.size() - 1;
    for (uint32_t i = 0; i < size; ++i) {
        const RenderVertex v = VertexOf(mesh, c, group[i], position, s.clusterOf[i], s);
        std::size_t slot = HashOf(v) & mask;
        while (s.table[slot] >= 0 && !SameVertex(vertices[first + static_cast<std::size_t>(s.table[slot])], v))
            slot = (slot + 1) & mask;
        if (s.table[slot] < 0) {
            s.table[slot] = static_cast<int32_t>(vertices.size() - first);
            vertices.push_back(v);
        }
        vertexOf[group[i]] = static_cast<uint32_t>(first + static_cast<std::size_t>(s.table[slot]));
    }
}

}  // namespace

bool FitsFloat(const Vec3& v) {
    const F3 f = ToF3(v);
    return std::isfinite(f.x) && std::isfinite(f.y) && std::isfinite(f.z);
}

uint64_t TrianglesOf(const Mesh& mesh) {
    uint64_t triangles = 0;
    for (int32_t f = 0; f < CountOf(mesh.faceCount, mesh.faces); ++f)
        if (MayDraw(mesh.faces[f])) triangles += static_cast<uint64_t>(mesh.faces[f].cornerCount - 2);
    return triangles;
}

std::vector<uint8_t> DrawnPositions(const Mesh& mesh) {
    const int32_t vertexCount = CountOf(mesh.vertexCount, mesh.vertices);
    std::vector<uint8_t> drawn(static_cast<std::size_t>(vertexCount));
    for (int32_t f = 0; f < CountOf(mesh.faceCount, mesh.faces); ++f) {
        const Face& face = mesh.faces[f];
        if (!MayDraw(face) || !IndicesInRange(face.vertexIndices, face.cornerCount, vertexCount)) continue;
        bool finite = true;
        for (int32_t k = 0; k < face.cornerCount && finite; ++k)
            finite = FitsFloat(mesh.vertices[face.vertexIndices[k]]);
        if (!finite) continue;
        for (int32_t k = 0; k < face.cornerCount; ++k) drawn[static_cast<std::size_t>(face.vertexIndices[k])] = 1;
    }
    return drawn;
}

void AppendMesh(const Mesh& mesh, uint32_t materialCount, const double (&origin)[3], WorkerPool& pool,
                PreparedScene& out) {
    const Corners c = CollectCorners(mesh, materialCount, kMaxTriangles - out.TriangleCount(), pool);
    const uint32_t cornerCount = static_cast<uint32_t>(c.position.size());
    if (cornerCount == 0) return;

    const std::size_t positions = static_cast<std::size_t>(mesh.vertexCount);
    std::vector<uint8_t> used(positions);
    for (const int32_t p : c.position) used[static_cast<std::size_t>(p)] = 1;
    Slots<F3> placed(positions);
    ForBlocks(pool, positions, [&](std::size_t begin, std::size_t end, int) {
        for (std::size_t p = begin; p < end; ++p) {
            const Vec3& at = mesh.vertices[p];
            if (used[p] != 0) placed[p] = ToF3({at.x - origin[0], at.y - origin[1], at.z - origin[2]});
        }
    });
    const Grouping groups = GroupByPosition(c, WeldPositions(placed, used));

    // Each block of positions gathers its vertices apart; they take their
    // places in the scene in the order of the blocks, whichever thread made
    // them.
    std::vector<GroupScratch> scratch(static_cast<std::size_t>(pool.Threads()));
    std::vector<std::vector<RenderVertex>> blockVertices((positions + kBlock - 1) / kBlock);
    Slots<uint32_t> vertexOf(cornerCount);
    ForBlocks(pool, positions, [&](std::size_t begin, std::size_t end, int thread) {
        std::vector<RenderVertex>& vertices = blockVertices[begin / kBlock];
        // Most positions give one vertex, those on a seam two; grown from
        // nothing, the block's vertices would be copied several times over.
        vertices.reserve(end - begin + (end - begin) / 4);
        for (std::size_t p = begin; p < end; ++p) {
            const uint32_t size = groups.start[p + 1] - groups.start[p];
            if (size > 0)
                AddGroupVertices(mesh, c, groups.corners.data() + groups.start[p], size, placed[p],
                                 scratch[static_cast<std::size_t>(thread)], vertices, vertexOf);
        }
    });
    std::vector<std::size_t> blockBase(blockVertices.size() + 1, out.vertices.size());
    for (std::size_t b = 0; b < blockVertices.size(); ++b) blockBase[b + 1] = blockBase[b] + blockVertices[b].size();
    out.vertices.resize(blockBase.back());
    ForBlocks(pool, positions, [&](std::size_t begin, std::size_t end, int) {
        const std::size_t block = begin / kBlock;
        std::vector<RenderVertex>& vertices = blockVertices[block];
        std::copy(vertices.begin(), vertices.end(), out.vertices.begin() + static_cast<std::ptrdiff_t>(blockBase[block]));
        std::vector<RenderVertex>().swap(vertices);
        for (uint32_t i = groups.start[begin]; i < groups.start[end]; ++i)
            vertexOf[groups.corners[i]] += static_cast<uint32_t>(blockBase[block]);
    });

    // A face of n corners gives n - 2 triangles, so where each face's
    // triangles go follows from where its corners start.
    const std::size_t faces = c.faceOf.size();
    const std::size_t firstTriangle = out.materialOf.size();
    const std::size_t triangles = cornerCount - 2 * faces;
    out.indices.resize(out.indices.size() + 3 * triangles);
    out.materialOf.resize(firstTriangle + triangles);
    ForBlocks(pool, faces, [&](std::size_t begin, std::size_t end, int thread) {
        GroupScratch& s = scratch[static_cast<std::size_t>(thread)];
        for (std::size_t i = begin; i < end; ++i) {
            const Face& face = mesh.faces[c.faceOf[i]];
            const uint32_t start = c.faceStart[i], count = c.faceStart[i + 1] - start;
            s.triangles.resize(3 * static_cast<std::size_t>(count - 2));
            TriangulatePolygon(mesh.vertices, face.vertexIndices, static_cast<int32_t>(count), c.faceArea[i],
                               s.polygon, s.triangles.data());
            const std::size_t t0 = firstTriangle + start - 2 * i;
            for (std::size_t j = 0; j < s.triangles.size(); ++j) out.indices[3 * t0 + j] = vertexOf[start + s.triangles[j]];
            std::fill_n(out.materialOf.begin() + static_cast<std::ptrdiff_t>(t0), count - 2, c.faceMaterial[i]);
        }
    });
}

}  // namespace rt3d
