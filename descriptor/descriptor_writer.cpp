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

// A mesh's two face blocks. The corners are gathered into a block of their
// own on worker threads from the start, while this thread sends the mesh's
// other arrays; a writer that owns the scene then releases the faces' index
// arrays on the workers while the host copies the face records and the
// corners.
class FaceBlocks {
public:
    explicit FaceBlocks(const Mesh& model)
        : model_(model),
          parts_(model.faces, model.faces != nullptr ? model.faceCount : 0),
          faceBytes_(model.faces != nullptr ? int64_t{std::max(model.faceCount, 0)} * int64_t{kFaceRecordSize} : 0),
          cornerBytes_(parts_.CornerTotal() * 4 * int64_t{sizeof(int32_t)}) {
        if (!Sendable(faceBytes_) || !Sendable(cornerBytes_) || cornerBytes_ == 0) return;
        corners_.reset(static_cast<unsigned char*>(AllocBlock(static_cast<std::size_t>(cornerBytes_))));
        if (corners_ != nullptr) parts_.StartCorners(reinterpret_cast<int32_t*>(corners_.get()));
    }

    // False when the blocks cannot be sent: too large for setData, or no
    // memory for the corners.
    bool Ready() const {
        return Sendable(faceBytes_) && Sendable(cornerBytes_) && (cornerBytes_ == 0 || corners_ != nullptr);
    }

    // Sends 'facl' and 'faci'; when the mesh is `owned`, its arrays go
    // while the host copies the two. False when memory ran out.
    bool Send(const DescriptorServices& services, DescriptorRef mesh, Mesh* owned) {
        parts_.FinishCorners();
        if (owned != nullptr) parts_.StartReleasing(*owned);
        if (faceBytes_ > 0 && !SendRecords(services, mesh)) return false;
        if (cornerBytes_ > 0) {
            services.descriptors.setData(mesh, "faci"_fcc, static_cast<int32_t>(cornerBytes_), corners_.get());
        }
        corners_.reset();
        parts_.FinishReleasing();
        return true;
    }

private:
    bool SendRecords(const DescriptorServices& services, DescriptorRef mesh) {
        // Where the record is the Face as it lies in memory, 'facl' is the
        // faces themselves and goes without a copy of the plug-in's own.
        if constexpr (kRecordsAreFaces) {
            services.descriptors.setData(mesh, "facl"_fcc, static_cast<int32_t>(faceBytes_), model_.faces);
        } else {
            const Block records(static_cast<unsigned char*>(AllocBlock(static_cast<std::size_t>(faceBytes_))));
            if (records == nullptr) return false;
            parts_.EncodeRecords(records.get());
            services.descriptors.setData(mesh, "facl"_fcc, static_cast<int32_t>(faceBytes_), records.get());
        }
        return true;
    }

    const Mesh& model_;
    // Before the parts, so that it goes once their threads are done with it.
    Block corners_;
    FaceParts parts_;
    const int64_t faceBytes_;
    const int64_t cornerBytes_;
};

// False when memory ran out or an array is too large to send. `owned`, the
// mesh itself when the writer owns the scene, lets its arrays go once sent.
bool StoreMesh(const DescriptorServices& services, DescriptorRef mesh, const Mesh& model, Mesh* owned) {
    StoreFields(services, mesh, &model, kMeshNameFields);
    FaceBlocks faces(model);
    const bool stored =
        faces.Ready() &&
        StoreArray(services, mesh, "verl"_fcc, model.vertices, model.vertexCount, sizeof(Vec3)) &&
        StoreArray(services, mesh, "nrml"_fcc, model.normals, model.normalCount, sizeof(Vec3)) &&
        StoreArray(services, mesh, "lncl"_fcc, model.lineColors, model.lineCount, sizeof(Vec3)) &&
        StoreArray(services, mesh, "lnfl"_fcc, model.lineFlags, model.lineCount, sizeof(Vec3)) &&
        StoreArray(services, mesh, "lnmt"_fcc, model.lineMaterials, model.lineCount, sizeof(int32_t)) &&
        StoreArray(services, mesh, "vnvl"_fcc, model.vertexNormals, model.vertexNormalCount, sizeof(Vec3)) &&
        StoreArray(services, mesh, "uvl "_fcc, model.uvs, model.uvCount, sizeof(Vec2)) &&
        faces.Send(services, mesh, owned);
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
// a tree left unfinished is disposed of here. A writer that `owns` the
// scene lets its faces' index arrays go as soon as they are gathered.
DescriptorRef BuildTree(const DescriptorServices& services, const Scene& scene, bool owns) {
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
                            // A scene that the writer owns is its own to change.
                            return StoreMesh(services, object, mesh, owns ? const_cast<Mesh*>(&mesh) : nullptr);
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
    const DescriptorRef top = BuildTree(services, *scene, false);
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
    const DescriptorRef top = BuildTree(services, *taken, true);
    // The tree holds copies of everything now: the scene goes before the
    // flattening, which makes one more copy of the whole tree in one block.
    // A large mesh's index arrays, its four million small blocks, went on
    // worker threads while the host copied its face blocks; what is left
    // goes here, its large arrays on this thread: given back to the system
    // beside the host's copying, they slowed the host by about as much as
    // they took here.
    FreeScene(taken);
    return top != 0 ? Flatten(services, top, where) : 0;
}
