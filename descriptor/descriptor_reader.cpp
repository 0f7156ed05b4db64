#include "descriptor/descriptor_reader.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <initializer_list>
#include <memory>
#include <utility>

#include "descriptor/animation_descriptors.h"
#include "descriptor/descriptor_fields.h"
#include "descriptor/descriptor_lists.h"
#include "descriptor/face_record_codec.h"
#include "descriptor/material_descriptors.h"
#include "scene/alloc_block.h"
#include "scene/alloc_block_heap.h"
#include "scene/growable_array.h"

// Data blocks arrive as little-endian values and are used in place.
static_assert(std::endian::native == std::endian::little);

namespace {

struct BlockFree {
    void operator()(void* block) const { ReleaseBlock(block); }
};
using Block = std::unique_ptr<unsigned char[], BlockFree>;

int32_t DataSize(const DescriptorServices& services, DescriptorRef object, FourCC key) {
    uint8_t present = 0;
    services.descriptors.containsKey(object, key, &present);
    if (present == 0) return 0;
    int32_t size = 0;
    services.descriptors.getDataSize(object, key, &size);
    return std::max(size, 0);
}

// Whole elements of `elementSize` bytes under `key`; 0 when the key is absent.
int32_t ElementsUnder(const DescriptorServices& services, DescriptorRef object, FourCC key,
                      std::size_t elementSize) {
    return static_cast<int32_t>(DataSize(services, object, key) / static_cast<int32_t>(elementSize));
}

// Reads the block under `key` into a new array of `elements` elements; what
// the block lacks is cleared, what it holds beyond them is not copied. With
// no elements the array stays absent. False when memory ran out.
template <class Element>
bool ReadArray(const DescriptorServices& services, DescriptorRef object, FourCC key, int32_t elements,
               Element** array) {
    if (elements <= 0) return true;
    const int32_t size = DataSize(services, object, key);
    const auto bytes = static_cast<int64_t>(elements) * static_cast<int64_t>(sizeof(Element));
    if (size == bytes) {
        auto* block = AllocArray<Element>(elements);
        if (block == nullptr) return false;
        services.descriptors.getData(object, key, block);
        *array = block;
        return true;
    }
    auto* block = AllocZeroedArray<Element>(elements);
    if (block == nullptr) return false;
    if (size > 0) {
        // getData copies the whole block, so a block of another length goes
        // through a buffer of its own.
        const Block received(static_cast<unsigned char*>(AllocBlock(static_cast<std::size_t>(size))));
        if (received == nullptr) {
            ReleaseBlock(block);
            return false;
        }
        services.descriptors.getData(object, key, received.get());
        const int64_t whole = size - size % static_cast<int64_t>(sizeof(Element));
        std::memcpy(block, received.get(), static_cast<std::size_t>(std::min(whole, bytes)));
    }
    *array = block;
    return true;
}

// Gives each face its four per-corner arrays from `valueCount` values, four
// per corner (vertex, normal, texture coordinate, extra), face after face.
// A face whose corners are negative in number or not all in the values
// keeps 0 corners and no arrays; later faces still take theirs.
bool SpreadCorners(const int32_t* values, int32_t valueCount, Mesh& mesh) {
    int64_t next = 0;
    for (int32_t i = 0; i < mesh.faceCount; ++i) {
        Face& face = mesh.faces[i];
        const int32_t corners = face.cornerCount;
        if (corners <= 0 || corners > (valueCount - next) / 4) {
            face.cornerCount = 0;
            continue;
        }
        int32_t** arrays[] = {&face.vertexIndices, &face.normalIndices, &face.uvIndices, &face.extraIndices};
        for (int32_t** array : arrays) {
            *array = AllocArray<int32_t>(corners);
            if (*array == nullptr) return false;
        }
        for (int32_t corner = 0; corner < corners; ++corner, next += 4) {
            face.vertexIndices[corner] = values[next];
            face.normalIndices[corner] = values[next + 1];
            face.uvIndices[corner] = values[next + 2];
            face.extraIndices[corner] = values[next + 3];
        }
    }
    return true;
}

// 'facl' and then 'faci' arrive in one buffer: the blocks are the largest a
// mesh holds, and every block of fresh memory costs its pages. getData
// copies a whole block, so the buffer holds the larger one whole.
bool ReadFaces(const DescriptorServices& services, DescriptorRef object, Mesh& mesh) {
    const int32_t faceBytes = DataSize(services, object, "facl"_fcc);
    const auto count = static_cast<int32_t>(faceBytes / static_cast<int32_t>(kFaceRecordSize));
    if (count <= 0) return true;
    const int32_t cornerBytes = DataSize(services, object, "faci"_fcc);
    const auto bufferBytes = static_cast<std::size_t>(std::max(faceBytes, cornerBytes));
    const Block buffer(static_cast<unsigned char*>(AllocBlock(bufferBytes)));
    if (buffer == nullptr) return false;
    services.descriptors.getData(object, "facl"_fcc, buffer.get());
    mesh.faces = AllocArray<Face>(count);
    if (mesh.faces == nullptr) return false;
    mesh.faceCount = count;
    DecodeFaceRecords(buffer.get(), count, mesh.faces);
    const auto valueCount = static_cast<int32_t>(cornerBytes / static_cast<int32_t>(sizeof(int32_t)));
    if (valueCount > 0) services.descriptors.getData(object, "faci"_fcc, buffer.get());
    return SpreadCorners(reinterpret_cast<const int32_t*>(buffer.get()), valueCount, mesh);
}

// Every line array holds `lineCount` elements, which the last line key
// present decides, so that no element a reader expects lies outside it.
bool ReadLines(const DescriptorServices& services, DescriptorRef object, Mesh& mesh) {
    for (auto [key, size] : {std::pair{"lncl"_fcc, sizeof(Vec3)}, std::pair{"lnfl"_fcc, sizeof(Vec3)},
                             std::pair{"lnmt"_fcc, sizeof(int32_t)}}) {
        uint8_t present = 0;
        services.descriptors.containsKey(object, key, &present);
        if (present != 0) mesh.lineCount = ElementsUnder(services, object, key, size);
    }
    return ReadArray(services, object, "lncl"_fcc, mesh.lineCount, &mesh.lineColors) &&
           ReadArray(services, object, "lnfl"_fcc, mesh.lineCount, &mesh.lineFlags) &&
           ReadArray(services, object, "lnmt"_fcc, mesh.lineCount, &mesh.lineMaterials);
}

template <class Element>
bool ReadCountedArray(const DescriptorServices& services, DescriptorRef object, FourCC key, int32_t& count,
                      Element** array) {
    count = ElementsUnder(services, object, key, sizeof(Element));
    return ReadArray(services, object, key, count, array);
}

bool ReadMesh(const DescriptorServices& services, DescriptorRef object, Mesh& mesh) {
    FetchFields(services, object, &mesh, kMeshNameFields);
    const bool complete = ReadCountedArray(services, object, "verl"_fcc, mesh.vertexCount, &mesh.vertices) &&
                          ReadCountedArray(services, object, "nrml"_fcc, mesh.normalCount, &mesh.normals) &&
                          ReadLines(services, object, mesh) &&
                          ReadCountedArray(services, object, "vnvl"_fcc, mesh.vertexNormalCount,
                                           &mesh.vertexNormals) &&
                          ReadCountedArray(services, object, "uvl "_fcc, mesh.uvCount, &mesh.uvs) &&
                          ReadFaces(services, object, mesh);
    if (!complete || !FetchMatrix(services, object, mesh.matrix)) return false;
    FetchFields(services, object, &mesh, kMeshTailFields);
    return true;
}

template <class Record>
bool ReadRecords(const DescriptorServices& services, DescriptorRef top, FourCC key, FourCC classCode,
                 Record** head, FieldTable fields) {
    return ReadRecordList(services, top, key, classCode, head, [&](DescriptorRef object, Record& record) {
        FetchFields(services, object, &record, fields);
        return true;
    });
}

}  // namespace

int16_t ReadSceneDescriptor(const DescriptorService* descriptorService, const ListService* listService,
                            HostHandle handle, Scene** scene) {
    if (descriptorService == nullptr || listService == nullptr || scene == nullptr) return 0;
    // A million faces take four blocks each.
    const ThreadReadHeap heap;
    const DescriptorServices services{*descriptorService, *listService};
    auto* built = static_cast<Scene*>(AllocZeroed(sizeof(Scene)));
    if (built == nullptr) return 0;
    DescriptorRef topRef = 0;
    services.descriptors.fromHandle(handle, &topRef);
    if (topRef == 0) {
        // A handle that holds no tree is no scene, not an empty one.
        FreeScene(built);
        return 0;
    }
    const HeldDescriptor top(services, topRef);
    FetchFields(services, top.get(), built, kSceneFields);
    const auto mesh = [&](DescriptorRef object, Mesh& record) { return ReadMesh(services, object, record); };
    const bool complete =
        ReadRecords(services, top.get(), "lite"_fcc, "litc"_fcc, &built->lights, kLightFields) &&
        ReadRecords(services, top.get(), "caml"_fcc, "camc"_fcc, &built->cameras, kCameraFields) &&
        ReadRecordList(services, top.get(), "mshl"_fcc, "msho"_fcc, &built->meshes, mesh) &&
        ReadMaterialList(services, top.get(), *built) && ReadAnimationList(services, top.get(), *built);
    if (!complete) {
        FreeScene(built);
        return 0;
    }
    *scene = built;
    return 1;
}
