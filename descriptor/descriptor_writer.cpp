#include "descriptor/descriptor_writer.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <limits>
#include <memory>
#include <utility>

#include "descriptor/animation_descriptors.h"
#include "descriptor/descriptor_fields.h"
#include "descriptor/descriptor_lists.h"
#include "descriptor/face_blocks.h"
#include "descriptor/face_record_codec.h"
#include "descriptor/material_descriptors.h"
#include "scene/alloc_block.h"

// Data blocks carry the model's arrays byte for byte as little-endian values.
static_assert(std::endian::native == std::endian::little);

namespace {

struct BlockFree {
    void operator()(void* block) const { ReleaseBlock(block); }
};
using Block = std::unique_ptr<unsigned char[], BlockFree>;

// setData takes an int32 length: a larger array cannot be sent whole.
bool Sendable(int64_t bytes) { return bytes <= std::numeric_limits<int32_t>::max(); }

// Stores `count` elements when there are any; false when they cannot be sent.
bool StoreArray(const DescriptorServices& services, DescriptorRef mesh, FourCC key, const void* array, int32_t count,
                int64_t elementSize) {
    if (count <= 0 || array == nullptr) return true;
    const int64_t bytes = count * elementSize;
    if (!Sendable(bytes)) return false;
    services.descriptors.setData(mesh, key, static_cast<int32_t>(bytes), array);
    return true;
}

// 'facl' and 'faci' are built in turn in one buffer: the blocks are the
// largest a mesh sends, and every block of fresh memory costs its pages.
bool StoreFaceBlocks(const DescriptorServices& services, DescriptorRef mesh, const Mesh& model) {
    if (model.faceCount <= 0 || model.faces == nullptr) return true;
    FaceParts parts(model.faces, model.faceCount);
    const int64_t faceBytes = int64_t{model.faceCount} * int64_t{kFaceRecordSize};
    const int64_t cornerBytes = parts.CornerTotal() * 4 * int64_t{sizeof(int32_t)};
    if (!Sendable(faceBytes) || !Sendable(cornerBytes)) return false;
    const auto bufferBytes = static_cast<std::size_t>(std::max(faceBytes, cornerBytes));
    const Block buffer(static_cast<unsigned char*>(AllocBlock(bufferBytes)));
    if (buffer == nullptr) return false;
    parts.EncodeRecords(buffer.get());
    services.descriptors.setData(mesh, "facl"_fcc, static_cast<int32_t>(faceBytes), buffer.get());
    if (cornerBytes > 0) {
        parts.GatherCorners(reinterpret_cast<int32_t*>(buffer.get()));
        services.descriptors.setData(mesh, "faci"_fcc, static_cast<int32_t>(cornerBytes), buffer.get());
    }
    return true;
}

// False when memory ran out or an array is too large to send.
bool StoreMesh(const DescriptorServices& services, DescriptorRef mesh, const Mesh& model) {
    StoreFields(services, mesh, &model, kMeshNameFields);
    const bool stored =
        StoreArray(services, mesh, "verl"_fcc, model.vertices, model.vertexCount, sizeof(Vec3)) &&
        StoreArray(services, mesh, "nrml"_fcc, model.normals, model.normalCount, sizeof(Vec3)) &&
        StoreArray(services, mesh, "lncl"_fcc, model.lineColors, model.lineCount, sizeof(Vec3)) &&
        StoreArray(services, mesh, "lnfl"_fcc, model.lineFlags, model.lineCount, sizeof(Vec3)) &&
        StoreArray(services, mesh, "lnmt"_fcc, model.lineMaterials, model.lineCount, sizeof(int32_t)) &&
        StoreArray(services, mesh, "vnvl"_fcc, model.vertexNormals, model.vertexNormalCount, sizeof(Vec3)) &&
        StoreArray(services, mesh, "uvl "_fcc, model.uvs, model.uvCount, sizeof(Vec2)) &&
        StoreFaceBlocks(services, mesh, model);
    if (!stored || !StoreMatrix(services, mesh, model.matrix)) return false;
    StoreFields(services, mesh, &model, kMeshTailFields);
    return true;
}

template <class Record>
bool WriteRecords(const DescriptorServices& services, DescriptorRef top, FourCC key, FourCC classCode,
                  const Record* head, FieldTable fields) {
    return WriteObjectList(services, top, key, classCode, head, [&](DescriptorRef object, const Record& record) {
        StoreFields(services, object, &record, fields);
        return true;
    });
}

// The whole tree of the scene under a new top-level descriptor, or 0 when
// the services made none, memory ran out or an array could not be sent;
// a tree left unfinished is disposed of here.
DescriptorRef BuildTree(const DescriptorServices& services, const Scene& scene) {
    DescriptorRef top = 0;
    services.descriptors.newDescriptor(&top);
    if (top == 0) return 0;

    services.descriptors.setInt32(top, "VrsM"_fcc, 1);
    services.descriptors.setInt32(top, "VrsN"_fcc, 0);
    StoreFields(services, top, &scene, kSceneFields);

    int32_t faceTotal = 0;
    const bool stored =
        WriteRecords(services, top, "lite"_fcc, "litc"_fcc, scene.lights, kLightFields) &&
        WriteRecords(services, top, "caml"_fcc, "camc"_fcc, scene.cameras, kCameraFields) &&
        WriteObjectList(services, top, "mshl"_fcc, "msho"_fcc, scene.meshes,
                        [&](DescriptorRef object, const Mesh& mesh) {
                            faceTotal += mesh.faceCount;
                            return StoreMesh(services, object, mesh);
                        }) &&
        WriteMaterialList(services, top, scene) && WriteAnimationList(services, top, scene);
    if (!stored) {
        services.descriptors.disposeDescriptor(top);
        return 0;
    }
    services.descriptors.setInt32(top, "plyc"_fcc, faceTotal);
    return top;
}

int16_t Flatten(const DescriptorServices& services, DescriptorRef top, HostHandle* where) {
    *where = nullptr;
    services.descriptors.toHandle(top, where);
    services.descriptors.disposeDescriptor(top);
    return *where != nullptr ? 1 : 0;
}

}  // namespace

int16_t WriteSceneDescriptor(const DescriptorService* descriptorService, const ListService* listService,
                             const Scene* scene, HostHandle* where) {
    if (descriptorService == nullptr || listService == nullptr || scene == nullptr || where == nullptr) return 0;
    const DescriptorServices services{*descriptorService, *listService};
    const DescriptorRef top = BuildTree(services, *scene);
    return top != 0 ? Flatten(services, top, where) : 0;
}

int16_t WriteSceneDescriptorAndRelease(const DescriptorService* descriptorService, const ListService* listService,
                                       Scene** scene, HostHandle* where) {
    if (scene == nullptr) return 0;
    Scene* const taken = std::exchange(*scene, nullptr);
    if (descriptorService == nullptr || listService == nullptr || taken == nullptr || where == nullptr) {
        FreeScene(taken);
        return 0;
    }
    const DescriptorServices services{*descriptorService, *listService};
    const DescriptorRef top = BuildTree(services, *taken);
    // The tree holds copies of everything now: the scene goes before the
    // flattening, which makes one more copy of the whole tree in one block.
    // It goes on this thread: its small blocks released in parts on four
    // threads took 56 to 73 ms of a million triangles under Wine, against
    // 37 ms here.
    FreeScene(taken);
    return top != 0 ? Flatten(services, top, where) : 0;
}
