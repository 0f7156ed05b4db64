#include "reader/scene_building.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "reader/text_fit.h"
#include "scene/alloc_block.h"
#include "scene/growable_array.h"
#include "scene/scene_lists.h"

namespace {

// The room a full array of `count` entries grows to when doubling cannot be
// had: an eighth more, and 100 entries at least.
int64_t FallbackRoom(int64_t count) {
    return std::min(count + std::max<int64_t>(100, count / 8), kMostArrayEntries);
}

// Makes room for one more entry: the first entry gets the room the caller
// planned; a full array doubles, or when that cannot be had grows by an
// eighth, and by 100 entries at least. A fixed step would copy a large array
// whole for every 100 entries: near the end of the address space the read of
// a large file would then take hours before it failed.
template <class Entry>
bool Append(Entry*& array, int32_t& count, const Entry& entry, int32_t& capacity) {
    GrowableArray<Entry> entries(array, count, capacity);
    if (entries.HasRoom()) return entries.Append(entry);
    if (count >= kMostArrayEntries) return false;
    if (count == 0) return entries.Reserve(std::max(capacity, 1)) && entries.Append(entry);
    const int64_t doubled = std::min(std::max(int64_t{capacity} * 2, int64_t{count} + 1), kMostArrayEntries);
    return (entries.Reserve(doubled) || entries.Reserve(FallbackRoom(count))) && entries.Append(entry);
}

// Room for `extra` more entries, as that many appends one by one make it:
// the room the caller planned, doubled as often as they need, or, when that
// cannot be had, what the append of the last of them would ask for. An array that gets none is left
// as it is, absent when it was.
template <class Entry>
bool MakeRoomFor(Entry*& array, int32_t& count, int32_t& capacity, int32_t extra, const BlockCopy& copy) {
    if (extra <= 0) return true;
    const int64_t needed = int64_t{count} + extra;
    if (needed > kMostArrayEntries) return false;
    GrowableArray<Entry> entries(array, count, capacity);
    if (array != nullptr && needed <= capacity) return true;
    int64_t room = std::max(int64_t{capacity}, int64_t{1});
    while (room < needed) room *= 2;
    room = std::min(room, kMostArrayEntries);
    if (count == 0) return entries.Reserve(room, copy);
    return entries.Reserve(room, copy) || entries.Reserve(FallbackRoom(needed - 1), copy);
}

void SetMapSlot(TextureMap& map, double strength) {
    map.fileName[0] = '\0';
    map.strength = strength;
    map.uScale = 1.0;
    map.vScale = 1.0;
    map.uOffset = 0.0;
    map.vOffset = 0.0;
    map.angle = 0.0;
    map.mapFlags = 16;
    map.mapStyle = 0;
}

// A name as a material record stores it. Cleared, since the whole field is
// copied into the material: no byte after the terminator may be left
// undefined.
struct FittedName {
    explicit FittedName(const char* name) { FitText(text, sizeof text, name, std::strlen(name)); }
    char text[kNameSize] = {};
};

Material* NewNamedMaterial(const FittedName& fitted) {
    Material* added = NewMaterial();
    if (added != nullptr) std::memcpy(added->name, fitted.text, sizeof fitted.text);
    return added;
}

}  // namespace

Mesh* NewMesh(const char* name, int32_t vertexCount, int32_t faceCount, int32_t uvCount,
              int32_t normalCount, int32_t lineCount, int32_t vertexNormalCount) {
    auto* mesh = static_cast<Mesh*>(AllocZeroed(sizeof(Mesh)));
    if (mesh == nullptr) return nullptr;
    FitText(mesh->name, sizeof mesh->name, name, std::strlen(name));
    bool ok = true;
    const auto sized = [&ok](auto*& array, int32_t& field, int32_t count) {
        field = count;
        if (count > 0 && ok) {
            array = AllocZeroedArray<std::remove_reference_t<decltype(*array)>>(count);
            ok = array != nullptr;
        }
    };
    sized(mesh->vertices, mesh->vertexCount, vertexCount);
    sized(mesh->faces, mesh->faceCount, faceCount);
    sized(mesh->uvs, mesh->uvCount, uvCount);
    sized(mesh->normals, mesh->normalCount, normalCount);
    sized(mesh->lineColors, mesh->lineCount, lineCount);
    sized(mesh->lineFlags, mesh->lineCount, lineCount);
    sized(mesh->lineMaterials, mesh->lineCount, lineCount);
    sized(mesh->vertexNormals, mesh->vertexNormalCount, vertexNormalCount);
    if (!ok) {
        // The faces are zeroed, so they own no index arrays yet.
        FreeMeshArrays(*mesh);
        ReleaseBlock(mesh);
        return nullptr;
    }
    mesh->next = nullptr;
    mesh->meshFlags = kNewMeshFlags;
    mesh->hidden = 0;
    mesh->castsShadows = 1;
    mesh->hasMaterial = 0;
    mesh->noNormals = 0;
    // The runtime and the host receive the matrix as it stands: identity,
    // so that a reader of it places the mesh where its positions say.
    for (int i = 0; i < 16; ++i) mesh->matrix[i] = i % 5 == 0 ? 1.0 : 0.0;
    return mesh;
}

bool AppendVertex(Mesh& mesh, double x, double y, double z, int32_t& capacity) {
    return Append(mesh.vertices, mesh.vertexCount, Vec3{x, -z, y}, capacity);
}

bool AppendNormal(Mesh& mesh, double x, double y, double z, int32_t& capacity) {
    return Append(mesh.normals, mesh.normalCount, Vec3{x, -z, y}, capacity);
}

bool AppendUV(Mesh& mesh, double u, double v, int32_t& capacity) {
    return Append(mesh.uvs, mesh.uvCount, Vec2{u, v}, capacity);
}

bool AppendFace(Mesh& mesh, const Face& face, int32_t& capacity) {
    return Append(mesh.faces, mesh.faceCount, face, capacity);
}

bool MakeRoomForPart(Mesh& mesh, const Mesh& part, MeshCapacities& capacities, const BlockCopy& copy) {
    return MakeRoomFor(mesh.vertices, mesh.vertexCount, capacities.vertices, part.vertexCount, copy) &&
           MakeRoomFor(mesh.normals, mesh.normalCount, capacities.normals, part.normalCount, copy) &&
           MakeRoomFor(mesh.uvs, mesh.uvCount, capacities.uvs, part.uvCount, copy) &&
           MakeRoomFor(mesh.faces, mesh.faceCount, capacities.faces, part.faceCount, copy);
}

void ReserveFaces(Mesh& mesh, int32_t room, int32_t& capacity, const BlockCopy& copy) {
    if (mesh.faceCount > 0) GrowableArray<Face>(mesh.faces, mesh.faceCount, capacity).Reserve(room, copy);
}

void ReserveFaces(Mesh& mesh, int32_t room, int32_t& capacity) { ReserveFaces(mesh, room, capacity, kCopyHere); }

Material* NewMaterial() {
    auto* m = static_cast<Material*>(AllocZeroed(sizeof(Material)));
    if (m == nullptr) return nullptr;
    const double ambient = 30.0 / 255.0;
    const double lit = 192.0 / 255.0;
    m->ambient = {ambient, ambient, ambient};
    m->diffuse = {lit, lit, lit};
    m->specular = {lit, lit, lit};
    m->emissive = {0.0, 0.0, 0.0};
    m->shininess = 0.2;
    // Ns 32: a moderate highlight for models whose materials say nothing of
    // theirs.
    m->shininess2 = std::log(32.0) / 10.0;
    m->transparency = 0.0;
    m->reflection = 0.15;
    m->selfIllum = 0;
    m->shading = 4;
    for (int slot = 0; slot < kMapSlotCount; ++slot) SetMapSlot(m->maps[slot], slot == 5 ? 0.0 : 1.0);
    m->twoSided = 1;
    m->wireframe = 0;
    m->decal = 0;
    m->wireSize = 0.0;
    return m;
}

Material* FindOrAddMaterial(Scene& scene, const char* name) {
    const FittedName fitted(name);
    if (Material* found = FindByName(&scene.materials, fitted.text)) return found;
    Material* added = NewNamedMaterial(fitted);
    if (added != nullptr) AppendToList(&scene.materials, added);
    return added;
}

int32_t MaterialIndex(const Scene& scene, const char* name) {
    const FittedName fitted(name);
    int32_t index = 0;
    for (const Material* m = scene.materials; m != nullptr; m = m->next, ++index) {
        if (std::strncmp(m->name, fitted.text, sizeof m->name) == 0) return index;
    }
    return -1;
}

Material* FindOrAddMaterial(Scene& scene, MaterialNames& names, const char* name) {
    const FittedName fitted(name);
    bool ok = true;
    if (Material* found = names.Find(scene.materials, fitted.text, ok).material) return found;
    if (!ok) return nullptr;
    Material* added = NewNamedMaterial(fitted);
    if (added == nullptr) return nullptr;
    // The table has seen the whole list, so its tail is at hand: no walk.
    Material* tail = names.Tail();
    (tail == nullptr ? scene.materials : tail->next) = added;
    return added;
}

int32_t MaterialIndex(const Scene& scene, MaterialNames& names, const char* name) {
    bool ok = true;
    const MaterialNames::Found found = names.Find(scene.materials, FittedName(name).text, ok);
    // A table that could not take in the whole list may miss the name.
    return ok ? found.index : MaterialIndex(scene, name);
}
