#include "reader/scene_building.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "reader/text_fit.h"
#include "scene/alloc_block.h"
#include "scene/scene_lists.h"

namespace {

// Room for `count` entries of `Entry`, or null when the size does not fit
// the address space.
template <class Entry>
Entry* AllocArray(int64_t count) {
    if (count < 0 || static_cast<uint64_t>(count) > std::numeric_limits<std::size_t>::max() / sizeof(Entry)) {
        return nullptr;
    }
    return static_cast<Entry*>(AllocBlock(static_cast<std::size_t>(count) * sizeof(Entry)));
}

template <class Entry>
Entry* AllocZeroedArray(int32_t count) {
    Entry* array = AllocArray<Entry>(count);
    if (array != nullptr) std::memset(array, 0, static_cast<std::size_t>(count) * sizeof(Entry));
    return array;
}

// Makes room for `extra` more entries: the first array has the capacity's
// room, or more when more come at once; a full one doubles, or when that
// cannot be had grows by 100 entries.
void CopyHere(void*, void* to, const void* from, std::size_t bytes) { std::memcpy(to, from, bytes); }
constexpr BlockCopy kCopyHere{CopyHere, nullptr};

template <class Entry>
bool MakeRoom(Entry*& array, int32_t count, int32_t& capacity, int32_t extra, const BlockCopy& copy = kCopyHere) {
    constexpr int64_t kMostEntries = std::numeric_limits<int32_t>::max();
    const int64_t needed = int64_t{count} + extra;
    if (needed > kMostEntries) return false;
    if (capacity < needed && count > 0) {
        int64_t room = std::min(std::max(int64_t{capacity} * 2, needed), kMostEntries);
        Entry* grown = AllocArray<Entry>(room);
        if (grown == nullptr) {
            room = std::min(std::max(int64_t{count} + 100, needed), kMostEntries);
            grown = AllocArray<Entry>(room);
            if (grown == nullptr) return false;
        }
        copy.copy(copy.context, grown, array, static_cast<std::size_t>(count) * sizeof(Entry));
        std::free(array);
        array = grown;
        capacity = static_cast<int32_t>(room);
    } else if (count == 0) {
        if (capacity < needed) capacity = static_cast<int32_t>(needed);
        if (capacity < 1) capacity = 1;
        Entry* fresh = AllocArray<Entry>(capacity);
        if (fresh == nullptr) return false;
        std::free(array);
        array = fresh;
    }
    return true;
}

template <class Entry>
void Reserve(Entry*& array, int32_t count, int32_t room, int32_t& capacity, const BlockCopy& copy) {
    if (count == 0 || room <= capacity) return;
    Entry* grown = AllocArray<Entry>(room);
    if (grown == nullptr) return;
    copy.copy(copy.context, grown, array, static_cast<std::size_t>(count) * sizeof(Entry));
    std::free(array);
    array = grown;
    capacity = room;
}

template <class Entry>
bool Append(Entry*& array, int32_t& count, const Entry& entry, int32_t& capacity) {
    if (!MakeRoom(array, count, capacity, 1)) return false;
    array[count++] = entry;
    return true;
}

// An array that gets no entries is left as it is, absent when it was.
template <class Entry>
bool MakeRoomFor(Entry*& array, int32_t count, int32_t& capacity, int32_t extra, const BlockCopy& copy) {
    return extra <= 0 || MakeRoom(array, count, capacity, extra, copy);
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
        std::free(mesh->vertices);
        std::free(mesh->faces);
        std::free(mesh->uvs);
        std::free(mesh->normals);
        std::free(mesh->lineColors);
        std::free(mesh->lineFlags);
        std::free(mesh->lineMaterials);
        std::free(mesh->vertexNormals);
        std::free(mesh);
        return nullptr;
    }
    mesh->next = nullptr;
    mesh->meshFlags = 87;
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
    Reserve(mesh.faces, mesh.faceCount, room, capacity, copy);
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
    m->shininess2 = 1.0;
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
    // Cleared, since the whole field is copied into the material: no byte
    // after the terminator may be left undefined.
    char fitted[kNameSize] = {};
    FitText(fitted, sizeof fitted, name, std::strlen(name));
    if (Material* found = FindByName(&scene.materials, fitted)) return found;
    Material* added = NewMaterial();
    if (added == nullptr) return nullptr;
    std::memcpy(added->name, fitted, sizeof fitted);
    AppendToList(&scene.materials, added);
    return added;
}

int32_t MaterialIndex(const Scene& scene, const char* name) {
    char fitted[kNameSize];
    FitText(fitted, sizeof fitted, name, std::strlen(name));
    int32_t index = 0;
    for (const Material* m = scene.materials; m != nullptr; m = m->next, ++index) {
        if (std::strncmp(m->name, fitted, sizeof m->name) == 0) return index;
    }
    return -1;
}
