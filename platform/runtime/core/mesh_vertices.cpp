/*
 * Cuts a mesh's faces into triangles and builds the vertices they share. CollectCorners filters
 * the faces into flat arrays with an entry per corner; AppendMesh groups those corners by
 * position, gives each a normal and texture coordinates, merges equal ones and finally writes a
 * fan of triangles per face. The later steps index the mesh's arrays without testing again, so
 * they depend on what CollectCorners let through. TrianglesOf and DrawnPositions answer questions
 * about a mesh ahead of that, with parts of the same face tests.
 */
#include "platform/runtime/core/mesh_vertices.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/runtime/core/scene_ingest.h"

namespace rt3d {
namespace {

// Faces meeting at less than this angle are smoothed across.
constexpr float kSmoothingCosine = 0.5f;  // cos 60 degrees

int32_t CountOf(int32_t count, const void* array) { return array != nullptr && count > 0 ? count : 0; }

F3 ToF3(const Vec3& v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }

// The mesh's drawable faces, their corners and face normals, checked once.
struct Corners {
    std::vector<uint32_t> faceStart;  // per kept face, into the corner arrays; one extra at the end
    std::vector<uint16_t> faceMaterial;
    std::vector<F3> faceArea;  // Newell's vector: normal times twice the area
    // Zero for a face without area, which then fails the angle test in SmoothedNormal against any
    // neighbour.
    std::vector<F3> faceUnit;
    std::vector<int32_t> position, normal, uv;  // per corner; -1 when the face has none
    std::vector<uint32_t> face;                 // per corner
};

// A face with corners enough and their positions named; its indices are
// checked as it is read.
bool MayDraw(const Face& face) { return face.cornerCount >= 3 && face.vertexIndices != nullptr; }

// With a limit of 0, as for a mesh without normals or uvs, the first index already fails, so no
// separate test for a missing array is needed.
bool IndicesInRange(const int32_t* indices, int32_t count, int32_t limit) {
    for (int32_t k = 0; k < count; ++k)
        if (indices[k] < 0 || indices[k] >= limit) return false;
    return true;
}

// Sums over the outline's edges, the last corner joined back to the first, so it also serves faces
// that are concave or not quite flat. The unit square (0,0), (1,0), (1,1), (0,1) gets its only
// contribution from the third edge, (1 - 0) * (1 + 1), and gives (0, 0, 2): twice its area, along
// +z.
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

// A face with a bad position index or a position that does not fit a float is dropped whole. Bad
// normal or uv indices cost it only those: all its corners then carry -1 for them.
Corners CollectCorners(const Mesh& mesh, uint32_t materialCount, uint32_t triangleRoom) {
    const int32_t vertexCount = CountOf(mesh.vertexCount, mesh.vertices);
    const int32_t uvCount = CountOf(mesh.uvCount, mesh.uvs);
    const int32_t normalCount = mesh.noNormals ? 0 : CountOf(mesh.normalCount, mesh.normals);
    const int32_t faceCount = CountOf(mesh.faceCount, mesh.faces);

    // Tested once per vertex, as faces share vertices; the loop over the faces only looks the
    // answer up.
    std::vector<uint8_t> finitePosition(static_cast<std::size_t>(vertexCount));
    for (int32_t i = 0; i < vertexCount; ++i) finitePosition[i] = FitsFloat(mesh.vertices[i]);
    std::vector<uint8_t> usableNormal(static_cast<std::size_t>(normalCount));
    for (int32_t i = 0; i < normalCount; ++i) {
        const Vec3& n = mesh.normals[i];
        usableNormal[i] = FitsFloat(n) && (n.x != 0 || n.y != 0 || n.z != 0);
    }

    // Sized once for every face and corner: growing them as faces come
    // copies and touches fresh memory again and again.
    std::size_t cornerRoom = 0;
    for (int32_t f = 0; f < faceCount; ++f)
        if (MayDraw(mesh.faces[f])) cornerRoom += static_cast<std::size_t>(mesh.faces[f].cornerCount);
    Corners c;
    c.faceStart.reserve(static_cast<std::size_t>(faceCount) + 1);
    c.faceMaterial.reserve(static_cast<std::size_t>(faceCount));
    c.faceArea.reserve(static_cast<std::size_t>(faceCount));
    c.faceUnit.reserve(static_cast<std::size_t>(faceCount));
    for (std::vector<int32_t>* corner : {&c.position, &c.normal, &c.uv}) corner->reserve(cornerRoom);
    c.face.reserve(cornerRoom);
    // With this leading 0, face f owns the corners from faceStart[f] up to, but not including,
    // faceStart[f + 1]. A triangle followed by a quad gives 0, 3, 7.
    c.faceStart.push_back(0);
    uint64_t triangles = 0;
    for (int32_t f = 0; f < faceCount; ++f) {
        const Face& face = mesh.faces[f];
        const int32_t corners = face.cornerCount;
        if (!MayDraw(face)) continue;
        // A fan over n corners has n - 2 triangles; MayDraw has to come first, or a face of one
        // corner would turn into a huge unsigned number here. The first face that does not fit
        // ends the mesh, even if a smaller one behind it would.
        if (triangles + static_cast<uint64_t>(corners - 2) > triangleRoom) break;
        if (!IndicesInRange(face.vertexIndices, corners, vertexCount)) continue;
        bool finite = true;
        for (int32_t k = 0; k < corners && finite; ++k) finite = finitePosition[face.vertexIndices[k]] != 0;
        if (!finite) continue;

        // All or nothing: one unusable normal sends the whole face to smoothing.
        bool fileNormals = face.normalIndices != nullptr && IndicesInRange(face.normalIndices, corners, normalCount);
        for (int32_t k = 0; k < corners && fileNormals; ++k) fileNormals = usableNormal[face.normalIndices[k]] != 0;
        const bool uvs = face.uvIndices != nullptr && IndicesInRange(face.uvIndices, corners, uvCount);

        const uint32_t kept = static_cast<uint32_t>(c.faceMaterial.size());
        for (int32_t k = 0; k < corners; ++k) {
            c.position.push_back(face.vertexIndices[k]);
            c.normal.push_back(fileNormals ? face.normalIndices[k] : -1);
            c.uv.push_back(uvs ? face.uvIndices[k] : -1);
            c.face.push_back(kept);
        }
        c.faceStart.push_back(static_cast<uint32_t>(c.position.size()));
        const bool known = face.materialIndex >= 0 && static_cast<uint32_t>(face.materialIndex) < materialCount;
        // The index just past the last material stands for the default one. The narrowing needs
        // materialCount itself to fit 16 bits.
        c.faceMaterial.push_back(static_cast<uint16_t>(known ? static_cast<uint32_t>(face.materialIndex) : materialCount));
        const F3 area = NewellVector(mesh.vertices, face.vertexIndices, corners);
        c.faceArea.push_back(area);
        c.faceUnit.push_back(NormalizeOr(area, F3{}));
        triangles += static_cast<uint64_t>(corners - 2);
    }
    return c;
}

// Adds up the area vectors of the faces in the group that lie within the angle of the corner's own
// face, so large faces weigh more. At a cube's corner the other two faces give a dot product of 0
// and are left out, which keeps the edges sharp. A corner of a face without area finds no partner
// and gets (0, 0, 1).
F3 SmoothedNormal(const Corners& c, uint32_t corner, const uint32_t* group, uint32_t groupSize) {
    const F3 own = c.faceUnit[c.face[corner]];
    F3 sum{};
    // The same faces in the same order give bit-equal sums, so corners of
    // one smooth surface end up sharing their vertex.
    for (uint32_t i = 0; i < groupSize; ++i) {
        const uint32_t other = c.face[group[i]];
        if (Dot(own, c.faceUnit[other]) >= kSmoothingCosine) sum = sum + c.faceArea[other];
    }
    return NormalizeOr(sum, NormalizeOr(own, F3{0, 0, 1}));
}

// Position is not compared because AppendMesh only compares vertices made for the same one.
bool SameVertex(const RenderVertex& a, const RenderVertex& b) {
    return a.normal.x == b.normal.x && a.normal.y == b.normal.y && a.normal.z == b.normal.z && a.u == b.u &&
           a.v == b.v;
}

}  // namespace

// Tested after narrowing, so a double such as 1e39, finite in itself but infinite as a float, is
// refused too.
bool FitsFloat(const Vec3& v) {
    const F3 f = ToF3(v);
    return std::isfinite(f.x) && std::isfinite(f.y) && std::isfinite(f.z);
}

// Reads no indices, so faces that CollectCorners later drops are counted as well: an upper bound
// on what the mesh can add.
uint64_t TrianglesOf(const Mesh& mesh) {
    uint64_t triangles = 0;
    for (int32_t f = 0; f < CountOf(mesh.faceCount, mesh.faces); ++f)
        if (MayDraw(mesh.faces[f])) triangles += static_cast<uint64_t>(mesh.faces[f].cornerCount - 2);
    return triangles;
}

// A vertex used by no face, or only by refused ones, stays 0, so stray points do not count as
// drawn. The triangle limit is not considered here.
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
        // A second pass, so that a face refused at its last corner leaves none of its earlier ones
        // marked.
        for (int32_t k = 0; k < face.cornerCount; ++k) drawn[static_cast<std::size_t>(face.vertexIndices[k])] = 1;
    }
    return drawn;
}

void AppendMesh(const Mesh& mesh, uint32_t materialCount, const double (&origin)[3], PreparedScene& out) {
    // Needs `out` to hold no more than kMaxTriangles already; otherwise the unsigned subtraction
    // would wrap to a huge room.
    const uint32_t room = kMaxTriangles - out.TriangleCount();
    const Corners c = CollectCorners(mesh, materialCount, room);
    const uint32_t cornerCount = static_cast<uint32_t>(c.position.size());
    if (cornerCount == 0) return;

    // Corners grouped by position.
    const std::size_t positions = static_cast<std::size_t>(mesh.vertexCount);
    // A counting sort: each count is stored one place up, so the running sum turns counts into
    // starts. Corners at positions 0, 2, 0 give 0, 2, 0, 1 and then 0, 2, 2, 3, where position 1
    // has an empty group.
    std::vector<uint32_t> groupStart(positions + 1, 0);
    for (uint32_t k = 0; k < cornerCount; ++k) ++groupStart[static_cast<std::size_t>(c.position[k]) + 1];
    for (std::size_t p = 0; p < positions; ++p) groupStart[p + 1] += groupStart[p];
    std::vector<uint32_t> grouped(cornerCount);
    {
        // A copy serves as the write cursors, leaving groupStart intact. Corners enter their group
        // in ascending order, the fixed order SmoothedNormal's equal sums need.
        std::vector<uint32_t> fill(groupStart.begin(), groupStart.end() - 1);
        for (uint32_t k = 0; k < cornerCount; ++k) grouped[fill[static_cast<std::size_t>(c.position[k])]++] = k;
    }

    std::vector<uint32_t> vertexOf(cornerCount);
    for (std::size_t p = 0; p < positions; ++p) {
        const uint32_t* group = grouped.data() + groupStart[p];
        const uint32_t groupSize = groupStart[p + 1] - groupStart[p];
        const std::size_t firstOfPosition = out.vertices.size();
        const Vec3& at = mesh.vertices[p];
        // Subtracted in double before narrowing: around 1,000,000 floats are 0.0625 apart, so an
        // offset of 0.03 from the origin would be lost the other way round.
        const F3 position = ToF3({at.x - origin[0], at.y - origin[1], at.z - origin[2]});
        for (uint32_t i = 0; i < groupSize; ++i) {
            const uint32_t k = group[i];
            RenderVertex v;
            v.position = position;
            v.normal = c.normal[k] >= 0 ? NormalizeOr(ToF3(mesh.normals[c.normal[k]]), F3{0, 0, 1})
                                        : SmoothedNormal(c, k, group, groupSize);
            if (c.uv[k] >= 0) {
                v.u = static_cast<float>(mesh.uvs[c.uv[k]].u);
                v.v = static_cast<float>(mesh.uvs[c.uv[k]].v);
                // Besides being useless for sampling, a NaN is unequal to itself and would keep
                // such corners from ever sharing a vertex.
                if (!std::isfinite(v.u) || !std::isfinite(v.v)) v.u = v.v = 0;
            }
            // Vertices of one position lie together at the end of the list, so the search covers
            // only this position's few.
            std::size_t found = firstOfPosition;
            while (found < out.vertices.size() && !SameVertex(out.vertices[found], v)) ++found;
            if (found == out.vertices.size()) out.vertices.push_back(v);
            vertexOf[k] = static_cast<uint32_t>(found);
        }
    }

    const uint32_t faces = static_cast<uint32_t>(c.faceMaterial.size());
    for (uint32_t f = 0; f < faces; ++f) {
        const uint32_t first = c.faceStart[f], end = c.faceStart[f + 1];
        // A fan around the face's first corner: a quad with corners 0, 1, 2, 3 becomes (0, 1, 2)
        // and (0, 2, 3), both with the face's winding.
        for (uint32_t k = first + 1; k + 1 < end; ++k) {
            out.indices.push_back(vertexOf[first]);
            out.indices.push_back(vertexOf[k]);
            out.indices.push_back(vertexOf[k + 1]);
            out.materialOf.push_back(c.faceMaterial[f]);
        }
    }
}

}  // namespace rt3d
