/*
 * Builds a linked scene out of plain records whose arrays live in the builder. A mesh or material
 * is zeroed, filled in and hung at the end of its list; faces are then added to a mesh that
 * already exists. The box and sphere helpers compute positions and windings and go through the
 * same calls. Deques hold the storage because growing one at its end leaves earlier elements in
 * place, which the raw pointers rely on.
 */
#include "tests/platform/runtime/scene_builder.h"

#include <cmath>
#include <cstring>

namespace runtime_test {

SceneBuilder::SceneBuilder() {
    scene_.globalAmbient = {0.1, 0.1, 0.1};
    scene_.globalUnit = 1;
    scene_.globalFps = 30;
}

Mesh& SceneBuilder::AddMesh(std::vector<Vec3> positions, std::vector<Vec2> uvs, std::vector<Vec3> normals) {
    Mesh& m = meshes_.emplace_back();
    std::memset(&m, 0, sizeof m);
    for (int i = 0; i < 16; ++i) m.matrix[i] = i % 5 == 0 ? 1 : 0;
    auto& p = vec3s_.emplace_back(std::move(positions));
    m.vertexCount = static_cast<int32_t>(p.size());
    m.vertices = p.empty() ? nullptr : p.data();
    auto& t = vec2s_.emplace_back(std::move(uvs));
    m.uvCount = static_cast<int32_t>(t.size());
    m.uvs = t.empty() ? nullptr : t.data();
    auto& n = vec3s_.emplace_back(std::move(normals));
    m.normalCount = static_cast<int32_t>(n.size());
    m.normals = n.empty() ? nullptr : n.data();
    m.noNormals = n.empty();
    faces_.emplace_back();

    Mesh** link = &scene_.meshes;
    while (*link != nullptr) link = &(*link)->next;
    *link = &m;
    return m;
}

Face& SceneBuilder::AddFace(Mesh& mesh, const std::vector<Corner>& corners, int32_t material) {
    // The mesh's place in meshes_ selects its face list, so the mesh has to come from this
    // builder.
    std::vector<Face>* list = nullptr;
    for (std::size_t i = 0; i < meshes_.size(); ++i)
        if (&meshes_[i] == &mesh) list = &faces_[i];
    auto array = [&](auto pick) -> int32_t* {
        auto& out = indices_.emplace_back();
        for (const Corner& c : corners) {
            // One negative index drops the whole array, whatever the other corners hold.
            if (pick(c) < 0) return nullptr;
            out.push_back(pick(c));
        }
        return out.data();
    };
    Face face{};
    face.cornerCount = static_cast<int32_t>(corners.size());
    face.vertexIndices = array([](const Corner& c) { return c.vertex; });
    face.uvIndices = array([](const Corner& c) { return c.uv; });
    face.normalIndices = array([](const Corner& c) { return c.normal; });
    face.faceKind = 87;
    face.faceMode = 1;
    face.materialIndex = material;
    list->push_back(face);
    // Growing the list can move its faces, so the mesh is pointed at them again after each
    // addition. A Face reference from an earlier call on this mesh may no longer hold.
    mesh.faces = list->data();
    mesh.faceCount = static_cast<int32_t>(list->size());
    return list->back();
}

Face& SceneBuilder::AddQuad(Mesh& mesh, int32_t first, int32_t material) {
    // With 6 uvs, a quad starting at 0 gets them, but one starting at 4 would need 8 and goes
    // without.
    const bool uvs = mesh.uvCount >= first + 4;
    auto corner = [&](int32_t k) { return Corner{first + k, uvs ? first + k : -1}; };
    return AddFace(mesh, {corner(0), corner(1), corner(2), corner(3)}, material);
}

Material& SceneBuilder::AddMaterial(Rgb diffuse, bool twoSided, const std::string& diffuseMap) {
    Material& m = materials_.emplace_back();
    std::memset(&m, 0, sizeof m);
    m.diffuse = diffuse;
    m.ambient = {0, 0, 0};
    m.specular = {0, 0, 0};
    m.shininess = 0.2;  // as the reader starts every material: highlights drawn
    m.shininess2 = 0.3;
    m.twoSided = twoSided ? 1 : 0;
    for (TextureMap& map : m.maps) map.uScale = map.vScale = 1;
    // The zeroed record and the byte left over keep the name terminated; a longer name is cut.
    std::strncpy(m.maps[kMapDiffuse].fileName, diffuseMap.c_str(), kMapFileNameSize - 1);
    Material** link = &scene_.materials;
    while (*link != nullptr) link = &(*link)->next;
    *link = &m;
    return m;
}

Mesh& AddBox(SceneBuilder& b, Vec3 low, Vec3 high, int32_t material) {
    Mesh& box = b.AddMesh({{low.x, low.y, low.z}, {high.x, low.y, low.z}, {high.x, low.y, high.z}, {low.x, low.y, high.z},
                           {low.x, high.y, low.z}, {high.x, high.y, low.z}, {high.x, high.y, high.z}, {low.x, high.y, high.z}});
    // Corners 0 to 3 lie on the low y side, 4 to 7 behind them in the same order. In the first
    // face 0 to 1 runs along +x and 1 to 2 along +z, whose cross product points to -y, outwards.
    const int32_t sides[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    for (const auto& f : sides) b.AddFace(box, {{f[0]}, {f[1]}, {f[2]}, {f[3]}}, material);
    return box;
}

Mesh& AddSphere(SceneBuilder& b, Vec3 centre, double radius, int32_t material, int rings, int segments) {
    constexpr double kPi = 3.14159265358979323846;
    std::vector<Vec3> points = {{centre.x, centre.y, centre.z + radius}, {centre.x, centre.y, centre.z - radius}};
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const double theta = kPi * r / rings, phi = 2 * kPi * s / segments;
            points.push_back({centre.x + radius * std::sin(theta) * std::cos(phi),
                              centre.y + radius * std::sin(theta) * std::sin(phi), centre.z + radius * std::cos(theta)});
        }
    Mesh& ball = b.AddMesh(points);
    // The poles are points 0 and 1, and the rings start at 2. With 48 segments at(1, 48) wraps
    // round to 2, closing the seam, and at(2, 0) is 50.
    auto at = [&](int ring, int segment) { return 2 + (ring - 1) * segments + segment % segments; };
    for (int s = 0; s < segments; ++s) {
        b.AddFace(ball, {{0}, {at(1, s)}, {at(1, s + 1)}}, material);
        // Seen from below the ring runs the other way, so its two corners swap to keep the front
        // outside.
        b.AddFace(ball, {{1}, {at(rings - 1, s + 1)}, {at(rings - 1, s)}}, material);
        for (int r = 1; r + 1 < rings; ++r)
            b.AddFace(ball, {{at(r, s)}, {at(r + 1, s)}, {at(r + 1, s + 1)}, {at(r, s + 1)}}, material);
    }
    return ball;
}

}  // namespace runtime_test
