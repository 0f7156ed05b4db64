/*
 * Turns linked lists of materials, lights and meshes into the flat arrays of a PreparedScene.
 * IngestScene takes the materials first, because AppendMesh is told how many there are, then the
 * lights, then the meshes that are not hidden. Material and light values that are not finite give
 * way to defaults, and relative map names are joined to the document's folder.
 */
#include "platform/runtime/core/scene_ingest.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "platform/runtime/core/mesh_vertices.h"
#include "protocol/name_text.h"

namespace rt3d {
namespace {

// Materials past this many are not read: a face's material is a 16-bit
// index, and the default material takes the last one.
constexpr int kMaxMaterials = 65535;

float FiniteOr(double value, float fallback) {
    return std::isfinite(value) ? static_cast<float>(value) : fallback;
}

F3 Colour(const Rgb& c) {
    return {std::max(0.0f, FiniteOr(c.red, 0)), std::max(0.0f, FiniteOr(c.green, 0)),
            std::max(0.0f, FiniteOr(c.blue, 0))};
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// A colon in second place is enough, so "C:a.png" counts as absolute too and gets no folder put
// before it.
bool IsAbsolute(const std::u16string& name) {
    if (!name.empty() && IsSeparator(name[0])) return true;
    return name.size() >= 2 && name[1] == u':';
}

std::u16string Widen(const char* name, std::size_t length) {
    std::u16string wide;
    WidenName(name, length, [&](char16_t unit) { wide += unit; });
    return wide;
}

// The cosine whose power `exponent` is 1/1024, found as a root: for exponent 32 it is 2^(-10/32),
// about 0.805.
float HighlightFloor(float exponent) { return static_cast<float>(std::pow(1.0 / 1024, 1.0 / exponent)); }

PreparedMaterial Prepare(const Material& m, const std::u16string& folder) {
    PreparedMaterial p;
    p.ambient = Colour(m.ambient);
    p.diffuse = Colour(m.diffuse);
    p.specular = Colour(m.specular);
    p.emissive = Colour(m.emissive);
    // The MTL reader keeps ln(Ns) / 10.
    const double exponent = std::exp(10.0 * m.shininess2);
    // The test is on the stored value, not on the exponential: a stored 0.3466 gives about 32,
    // while a large finite one whose exponential overflows to infinity is still clamped to 65536.
    p.exponent = std::isfinite(m.shininess2) ? static_cast<float>(std::clamp(exponent, 1.0, 65536.0)) : 32.0f;
    p.highlightFloor = HighlightFloor(p.exponent);
    p.twoSided = m.twoSided != 0;
    const TextureMap& map = m.maps[kMapDiffuse];
    // The search stays within the field; a name with no terminator there is treated like an empty
    // one, and the material gets no map.
    const auto* end = static_cast<const char*>(std::memchr(map.fileName, 0, sizeof map.fileName));
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - map.fileName) : 0;
    if (length > 0) p.diffuseMap = ResolveMapName(map.fileName, length, folder);
    p.uScale = FiniteOr(map.uScale, 1);
    p.vScale = FiniteOr(map.vScale, 1);
    p.uOffset = FiniteOr(map.uOffset, 0);
    p.vOffset = FiniteOr(map.vOffset, 0);
    return p;
}

PreparedMaterial DefaultMaterial() {
    PreparedMaterial p;
    p.ambient = {0.1f, 0.1f, 0.1f};
    p.diffuse = {0.75f, 0.75f, 0.75f};
    p.specular = {0.25f, 0.25f, 0.25f};
    p.exponent = 32.0f;
    p.highlightFloor = HighlightFloor(p.exponent);
    p.twoSided = true;
    return p;
}

void AddBounds(const Mesh& mesh, Bounds& bounds) {
    if (mesh.vertices == nullptr) return;
    for (int32_t i = 0; i < mesh.vertexCount; ++i) {
        if (!FitsFloat(mesh.vertices[i])) continue;
        const double v[3] = {mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z};
        for (int a = 0; a < 3; ++a) {
            bounds.lower[a] = bounds.empty ? v[a] : std::min(bounds.lower[a], v[a]);
            bounds.upper[a] = bounds.empty ? v[a] : std::max(bounds.upper[a], v[a]);
        }
        // Cleared only after all three axes, so that the first vertex kept sets both corners on
        // each of them.
        bounds.empty = false;
    }
}

void AddLight(const Light& light, std::vector<PointLight>& lights) {
    // A multiplier that is zero, negative or not finite counts as 1.
    const double m = std::isfinite(light.multiplier) && light.multiplier > 0 ? light.multiplier : 1.0;
    const F3 position{FiniteOr(light.position.x, 0), FiniteOr(light.position.y, 0), FiniteOr(light.position.z, 0)};
    lights.push_back({position, Colour(light.color) * static_cast<float>(m)});
}

// The records of a list from its head, each once: a list that leads back
// to a record already seen ends there, and no list is followed past `limit`
// records.
template <typename Record>
std::vector<const Record*> ListOf(const Record* head, int limit) {
    std::vector<const Record*> records;
    std::unordered_set<const Record*> seen;
    for (const Record* r = head; r != nullptr && static_cast<int>(records.size()) < limit; r = r->next) {
        if (!seen.insert(r).second) break;
        records.push_back(r);
    }
    return records;
}

}  // namespace

// Keeps the last separator, because ResolveMapName joins folder and name with nothing between:
// "a/b.obj" gives "a/". A path with no separator gives an empty folder, which leaves map names as
// they are.
std::u16string FolderOf(const std::u16string& path) {
    std::size_t end = path.size();
    while (end > 0 && !IsSeparator(path[end - 1])) --end;
    return path.substr(0, end);
}

std::u16string ResolveMapName(const char* name, std::size_t length, const std::u16string& folder) {
    std::u16string wide = Widen(name, length);
    return IsAbsolute(wide) ? wide : folder + wide;
}

void IngestScene(const Scene& scene, const std::u16string& documentFolder, PreparedScene& out) {
    out = PreparedScene{};
    for (const Material* m : ListOf(scene.materials, kMaxMaterials)) out.materials.push_back(Prepare(*m, documentFolder));
    // Taken before the default material is added, so it is also the default's index: at most
    // 65535, the largest a 16-bit materialOf entry holds.
    const uint32_t materialCount = static_cast<uint32_t>(out.materials.size());
    out.materials.push_back(DefaultMaterial());

    for (const Light* l : ListOf(scene.lights, kMaxListLength)) AddLight(*l, out.lights);

    for (const Mesh* mesh : ListOf(scene.meshes, kMaxListLength)) {
        if (mesh->hidden != 0) continue;
        AddBounds(*mesh, out.bounds);
        AppendMesh(*mesh, materialCount, out);
    }
    // Renderer::DataBytes counts capacity, not size, against the memory limit, so spare room left
    // by growth would count too.
    out.vertices.shrink_to_fit();
    out.indices.shrink_to_fit();
    out.materialOf.shrink_to_fit();
}

}  // namespace rt3d
