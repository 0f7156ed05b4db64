#include "descriptor/descriptor_reader.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "descriptor/animation_descriptors.h"
#include "descriptor/descriptor_fields.h"
#include "descriptor/descriptor_lists.h"
#include "descriptor/face_corners.h"
#include "descriptor/face_record_codec.h"
#include "descriptor/material_descriptors.h"
#include "scene/alloc_block.h"
#include "scene/growable_array.h"
#include "scene/page_touch.h"
#include "threads/worker_pool.h"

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

// What one read back keeps beside the scene it builds: the threads that
// start with its first mesh whose blocks are large enough to share, kept
// for its later meshes, and the faces of its last mesh being given their
// lists on them meanwhile.
class ReadBackWork {
public:
    // The pool for a mesh of `bytes` in fresh blocks: its owner alone until
    // a mesh large enough has come.
    WorkerPool& PoolFor(std::size_t bytes) {
        if (!threads_.has_value() && bytes >= kBlockWorthThreads) threads_.emplace(PageTouchThreads());
        return threads_.has_value() ? *threads_ : owner_;
    }
    // Waits for the faces of an earlier mesh first: emplacing ends the
    // spread before.
    CornerSpread& SpreadFor(Face* faces, int32_t faceCount, int32_t* values, int32_t valueCount) {
        return corners_.emplace(faces, faceCount, values, valueCount);
    }
    // Answers once every face has its lists.
    void Finish() { corners_.reset(); }

private:
    WorkerPool owner_{1};
    std::optional<WorkerPool> threads_;
    std::optional<CornerSpread> corners_;
};

// One data block of a mesh on its way into its array: every array of the
// mesh is sized and made before any is filled, so that the workers touch
// the pages of the later ones while the host copies into the earlier.
struct ArrayRead {
    FourCC key;
    int32_t size;       // the block's bytes, as the host tells them
    std::size_t bytes;  // the array's
    std::size_t elementSize;
    void* array;
    int touched;        // its number in the mesh's PageTouch
};

// The arrays of one mesh: positions, normals, three line arrays, vertex
// normals, texture coordinates.
struct ArrayReads {
    ArrayRead read[7];
    int count = 0;
};

// Makes the array of `elements` elements for the block of `size` bytes
// under `key` into `field` and notes it in `reads`; with no elements the
// array stays absent. False when memory ran out.
template <class Element>
bool MakeArray(FourCC key, int32_t size, int32_t elements, Element*& field, ArrayReads& reads) {
    if (elements <= 0) return true;
    const auto bytes = static_cast<std::size_t>(elements) * sizeof(Element);
    // An array that a block of another length fills only in part is cleared first.
    const bool whole = size == static_cast<int64_t>(bytes);
    Element* array = whole ? AllocArray<Element>(elements) : AllocZeroedArray<Element>(elements);
    if (array == nullptr) return false;
    field = array;
    reads.read[reads.count++] = {key, size, bytes, sizeof(Element), array, -1};
    return true;
}

// Copies the block into its array once its pages are touched; what the
// block lacks stays cleared, and neither what it holds beyond the array nor
// a part of an element is copied. False when memory ran out.
bool FillArray(const DescriptorServices& services, DescriptorRef object, const ArrayRead& read, PageTouch& touch) {
    if (read.size == static_cast<int64_t>(read.bytes)) {
        touch.Wait(read.touched);
        services.descriptors.getData(object, read.key, read.array);
        return true;
    }
    if (read.size <= 0) return true;
    // getData copies the whole block, so a block of another length goes
    // through a buffer of its own.
    const Block received(static_cast<unsigned char*>(AllocBlock(static_cast<std::size_t>(read.size))));
    if (received == nullptr) return false;
    services.descriptors.getData(object, read.key, received.get());
    const auto whole = static_cast<std::size_t>(read.size) / read.elementSize * read.elementSize;
    std::memcpy(read.array, received.get(), std::min(whole, read.bytes));
    return true;
}

// The face records decoded in place where they are not the faces already,
// and the faces shared out for their lists, on a worker while the host
// copies the corner values.
struct FaceDecode {
    const unsigned char* records;
    int32_t count;
    Face* faces;
    CornerSpread* corners;
    int parts;
    PoolJob job;

    static void Run(void* decode) noexcept {
        const auto& self = *static_cast<const FaceDecode*>(decode);
        if constexpr (!kRecordsAreFaces) DecodeFaceRecords(self.records, self.count, self.faces);
        self.corners->Plan(self.parts);
    }
};

// The faces and, behind them, their index lists arrive in one block: the
// face records, then each face's vertex, normal, texture coordinate and
// extra lists back to back (FreeMeshArrays knows the lists inside a faces
// block), so that a million faces are one block, not five million, and
// nothing passes through a buffer.
class FacesRead {
public:
    FacesRead(const DescriptorServices& services, DescriptorRef object)
        : faceBytes_(DataSize(services, object, "facl"_fcc)),
          count_(static_cast<int32_t>(faceBytes_ / static_cast<int32_t>(kFaceRecordSize))),
          cornerBytes_(count_ > 0 ? DataSize(services, object, "faci"_fcc) : 0) {}

    // Makes the block; false when memory ran out.
    bool Make() {
        if (count_ <= 0) return true;
        recordBytes_ = static_cast<uint64_t>(count_) * sizeof(Face);
        // getData copies a block whole, a ragged end with it.
        const auto tail = static_cast<uint64_t>(std::max(cornerBytes_, faceBytes_ % int32_t{kFaceRecordSize}));
        if (recordBytes_ + tail > std::numeric_limits<std::size_t>::max()) return false;
        blockBytes_ = static_cast<std::size_t>(recordBytes_ + tail);
        block_.reset(static_cast<unsigned char*>(AllocBlock(blockBytes_)));
        return block_ != nullptr;
    }
    std::size_t Bytes() const { return blockBytes_; }

    // The records' room, then the corner values, touched one after the other.
    void Queue(PageTouch& touch) {
        if (block_ == nullptr) return;
        recordsTouched_ = touch.Add(block_.get(), static_cast<std::size_t>(recordBytes_));
        cornersTouched_ = touch.Add(block_.get() + recordBytes_, blockBytes_ - static_cast<std::size_t>(recordBytes_));
    }

    // Fills the block and hands the faces to the mesh; they may still be
    // getting their lists when it answers (ReadBackWork::Finish). False
    // when memory ran out.
    bool Fill(const DescriptorServices& services, DescriptorRef object, PageTouch& touch, WorkerPool& pool,
              ReadBackWork& work, Mesh& mesh) {
        if (block_ == nullptr) return true;
        // 'facl' lands at the end of the records' room and is decoded in place.
        unsigned char* const records = block_.get() + (recordBytes_ - static_cast<uint64_t>(count_) * kFaceRecordSize);
        touch.Wait(recordsTouched_);
        services.descriptors.getData(object, "facl"_fcc, records);
        auto* const faces = reinterpret_cast<Face*>(block_.get());
        auto* const corners = reinterpret_cast<int32_t*>(block_.get() + recordBytes_);
        const auto valueCount = static_cast<int32_t>(cornerBytes_ / static_cast<int32_t>(sizeof(int32_t)));
        CornerSpread& spread = work.SpreadFor(faces, count_, corners, valueCount);
        FaceDecode decode{records, count_, faces, &spread, pool.Threads() - 1, {}};
        decode.job.run = FaceDecode::Run;
        decode.job.argument = &decode;
        pool.Submit(decode.job);
        touch.Wait(cornersTouched_);
        if (valueCount > 0) services.descriptors.getData(object, "faci"_fcc, corners);
        pool.Wait(decode.job);
        // Until their lists are started, the faces may hold the sender's addresses.
        if (!spread.Start(pool)) return false;
        mesh.faces = reinterpret_cast<Face*>(block_.release());
        mesh.faceCount = count_;
        return true;
    }

private:
    int32_t faceBytes_;
    int32_t count_;
    int32_t cornerBytes_;
    uint64_t recordBytes_ = 0;
    std::size_t blockBytes_ = 0;
    Block block_;
    int recordsTouched_ = -1;
    int cornersTouched_ = -1;
};

// Sizes and makes every array of the mesh and its faces block, then fills
// them in key order while the workers touch the pages of those to come.
// Every line array holds `lineCount` elements, which the last line key
// present decides, so that no element a reader expects lies outside it.
bool ReadMeshBlocks(const DescriptorServices& services, DescriptorRef object, Mesh& mesh, ReadBackWork& work) {
    const int32_t vertexBytes = DataSize(services, object, "verl"_fcc);
    mesh.vertexCount = vertexBytes / static_cast<int32_t>(sizeof(Vec3));
    const int32_t normalBytes = DataSize(services, object, "nrml"_fcc);
    mesh.normalCount = normalBytes / static_cast<int32_t>(sizeof(Vec3));
    int32_t lineBytes[3] = {};
    int k = 0;
    for (auto [key, size] : {std::pair{"lncl"_fcc, sizeof(Vec3)}, std::pair{"lnfl"_fcc, sizeof(Vec3)},
                             std::pair{"lnmt"_fcc, sizeof(int32_t)}}) {
        uint8_t present = 0;
        services.descriptors.containsKey(object, key, &present);
        if (present != 0) {
            lineBytes[k] = DataSize(services, object, key);
            mesh.lineCount = lineBytes[k] / static_cast<int32_t>(size);
        }
        ++k;
    }
    const int32_t vertexNormalBytes = DataSize(services, object, "vnvl"_fcc);
    mesh.vertexNormalCount = vertexNormalBytes / static_cast<int32_t>(sizeof(Vec3));
    const int32_t uvBytes = DataSize(services, object, "uvl "_fcc);
    mesh.uvCount = uvBytes / static_cast<int32_t>(sizeof(Vec2));
    FacesRead faces(services, object);

    ArrayReads reads;
    if (!MakeArray("verl"_fcc, vertexBytes, mesh.vertexCount, mesh.vertices, reads) ||
        !MakeArray("nrml"_fcc, normalBytes, mesh.normalCount, mesh.normals, reads) ||
        !MakeArray("lncl"_fcc, lineBytes[0], mesh.lineCount, mesh.lineColors, reads) ||
        !MakeArray("lnfl"_fcc, lineBytes[1], mesh.lineCount, mesh.lineFlags, reads) ||
        !MakeArray("lnmt"_fcc, lineBytes[2], mesh.lineCount, mesh.lineMaterials, reads) ||
        !MakeArray("vnvl"_fcc, vertexNormalBytes, mesh.vertexNormalCount, mesh.vertexNormals, reads) ||
        !MakeArray("uvl "_fcc, uvBytes, mesh.uvCount, mesh.uvs, reads) || !faces.Make()) {
        return false;
    }

    const std::span<ArrayRead> arrays(reads.read, static_cast<std::size_t>(reads.count));
    std::size_t fresh = faces.Bytes();
    for (const ArrayRead& read : arrays) fresh += read.bytes;
    WorkerPool& pool = work.PoolFor(fresh);
    // Ends before the blocks can be released, which happens only after the
    // mesh has been read.
    PageTouch touch(pool);
    for (ArrayRead& read : arrays) {
        if (read.size == static_cast<int64_t>(read.bytes)) read.touched = touch.Add(read.array, read.bytes);
    }
    faces.Queue(touch);
    touch.Start();
    for (const ArrayRead& read : arrays) {
        if (!FillArray(services, object, read, touch)) return false;
    }
    return faces.Fill(services, object, touch, pool, work, mesh);
}

bool ReadMesh(const DescriptorServices& services, DescriptorRef object, Mesh& mesh, ReadBackWork& work) {
    FetchFields(services, object, &mesh, kMeshNameFields);
    if (!ReadMeshBlocks(services, object, mesh, work) || !FetchMatrix(services, object, mesh.matrix)) return false;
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
    ReadBackWork work;
    bool complete = false;
    {
        const HeldDescriptor top(services, topRef);
        FetchFields(services, top.get(), built, kSceneFields);
        const auto mesh = [&](DescriptorRef object, Mesh& record) { return ReadMesh(services, object, record, work); };
        complete = ReadRecords(services, top.get(), "lite"_fcc, "litc"_fcc, &built->lights, kLightFields) &&
                   ReadRecords(services, top.get(), "caml"_fcc, "camc"_fcc, &built->cameras, kCameraFields) &&
                   ReadRecordList(services, top.get(), "mshl"_fcc, "msho"_fcc, &built->meshes, mesh) &&
                   ReadMaterialList(services, top.get(), *built) && ReadAnimationList(services, top.get(), *built);
    }
    // The host disposed of the tree while the workers gave the faces their lists.
    work.Finish();
    if (!complete) {
        FreeScene(built);
        return 0;
    }
    *scene = built;
    return 1;
}
