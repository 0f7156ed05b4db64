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
#include "scene/growable_array.h"
#include "scene/page_touch.h"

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
        TouchPages(block, static_cast<std::size_t>(bytes));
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

// Gives each face its four per-corner lists from `valueCount` values, four
// per corner (vertex, normal, texture coordinate, extra), face after face,
// turned into the lists where they lie. A face whose corners are negative
// in number or not all in the values keeps 0 corners and no lists; later
// faces still take theirs. False when memory ran out.
bool SpreadCorners(int32_t* values, int32_t valueCount, Mesh& mesh) {
    // A face's corners are copied aside before its lists overwrite them:
    // here for faces of up to kFewCorners corners, in a block for larger ones.
    constexpr int32_t kFewCorners = 8;
    int32_t aside[4 * kFewCorners];
    Block asideBlock;
    int32_t asideBlockCorners = 0;
    int64_t next = 0;
    for (int32_t i = 0; i < mesh.faceCount; ++i) {
        Face& face = mesh.faces[i];
        const int32_t corners = face.cornerCount;
        if (corners <= 0 || corners > (valueCount - next) / 4) {
            face.cornerCount = 0;
            continue;
        }
        int32_t* received = aside;
        if (corners > kFewCorners) {
            if (corners > asideBlockCorners) {
                asideBlock.reset(
                    static_cast<unsigned char*>(AllocBlock(static_cast<std::size_t>(4 * corners) * sizeof(int32_t))));
                if (asideBlock == nullptr) return false;
                asideBlockCorners = corners;
            }
            received = reinterpret_cast<int32_t*>(asideBlock.get());
        }
        int32_t* const vertex = values + next;
        const int32_t valuesOfFace = 4 * corners;
        for (int32_t k = 0; k < valuesOfFace; ++k) received[k] = vertex[k];
        int32_t* const normal = vertex + corners;
        int32_t* const uv = normal + corners;
        int32_t* const extra = uv + corners;
        for (int32_t corner = 0; corner < corners; ++corner) {
            vertex[corner] = received[4 * corner];
            normal[corner] = received[4 * corner + 1];
            uv[corner] = received[4 * corner + 2];
            extra[corner] = received[4 * corner + 3];
        }
        face.vertexIndices = vertex;
        face.normalIndices = normal;
        face.uvIndices = uv;
        face.extraIndices = extra;
        next += valuesOfFace;
    }
    return true;
}

// The faces and, behind them, their index lists arrive in one block: the
// face records, then each face's vertex, normal, texture coordinate and
// extra lists back to back (FreeMeshArrays knows the lists inside a faces
// block), so that a million faces are one block, not five million, and
// nothing passes through a buffer.
bool ReadFaces(const DescriptorServices& services, DescriptorRef object, Mesh& mesh) {
    const int32_t faceBytes = DataSize(services, object, "facl"_fcc);
    const auto count = static_cast<int32_t>(faceBytes / static_cast<int32_t>(kFaceRecordSize));
    if (count <= 0) return true;
    const int32_t cornerBytes = DataSize(services, object, "faci"_fcc);
    const uint64_t recordBytes = static_cast<uint64_t>(count) * sizeof(Face);
    // getData copies a block whole, a ragged end with it.
    const auto tail = static_cast<uint64_t>(std::max(cornerBytes, faceBytes % int32_t{kFaceRecordSize}));
    if (recordBytes + tail > std::numeric_limits<std::size_t>::max()) return false;
    auto* const block = static_cast<unsigned char*>(AllocBlock(static_cast<std::size_t>(recordBytes + tail)));
    if (block == nullptr) return false;
    TouchPages(block, static_cast<std::size_t>(recordBytes + tail));
    // 'facl' lands at the end of the records' room and is decoded in place.
    unsigned char* const records = block + (recordBytes - static_cast<uint64_t>(count) * kFaceRecordSize);
    services.descriptors.getData(object, "facl"_fcc, records);
    mesh.faces = reinterpret_cast<Face*>(block);
    mesh.faceCount = count;
    DecodeFaceRecords(records, count, mesh.faces);
    auto* const corners = reinterpret_cast<int32_t*>(block + recordBytes);
    const auto valueCount = static_cast<int32_t>(cornerBytes / static_cast<int32_t>(sizeof(int32_t)));
    if (valueCount > 0) services.descriptors.getData(object, "faci"_fcc, corners);
    return SpreadCorners(corners, valueCount, mesh);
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
