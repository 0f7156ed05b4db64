#include "descriptor/descriptor_reader.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <initializer_list>
#include <memory>
#include <optional>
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

// Whole elements of `elementSize` bytes under `key`; 0 when the key is absent.
int32_t ElementsUnder(const DescriptorServices& services, DescriptorRef object, FourCC key,
                      std::size_t elementSize) {
    return static_cast<int32_t>(DataSize(services, object, key) / static_cast<int32_t>(elementSize));
}

// What one read back keeps beside the scene it builds: the threads that
// start with its first block large enough to share, kept for its later
// blocks and its faces, and the faces of its last mesh being given their
// lists on them meanwhile.
class ReadBackWork {
public:
    // The pool for a block of `bytes`: its owner alone until a block large
    // enough has come.
    WorkerPool& PoolFor(std::size_t bytes) {
        if (!threads_.has_value() && bytes >= kBlockWorthThreads) threads_.emplace(PageTouchThreads());
        return threads_.has_value() ? *threads_ : owner_;
    }
    // Waits for the faces of an earlier mesh first.
    CornerSpread& SpreadFor(Face* faces, int32_t faceCount, int32_t* values, int32_t valueCount) {
        corners_.reset();
        return corners_.emplace(faces, faceCount, values, valueCount);
    }
    // Answers once every face has its lists.
    void Finish() { corners_.reset(); }

private:
    WorkerPool owner_{1};
    std::optional<WorkerPool> threads_;
    std::optional<CornerSpread> corners_;
};

// Reads the block under `key` into a new array of `elements` elements; what
// the block lacks is cleared, what it holds beyond them is not copied. With
// no elements the array stays absent. False when memory ran out.
template <class Element>
bool ReadArray(const DescriptorServices& services, DescriptorRef object, FourCC key, int32_t elements,
               Element** array, ReadBackWork& work) {
    if (elements <= 0) return true;
    const int32_t size = DataSize(services, object, key);
    const auto bytes = static_cast<int64_t>(elements) * static_cast<int64_t>(sizeof(Element));
    if (size == bytes) {
        auto* block = AllocArray<Element>(elements);
        if (block == nullptr) return false;
        TouchPages(work.PoolFor(static_cast<std::size_t>(bytes)), block, static_cast<std::size_t>(bytes));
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
// nothing passes through a buffer. The faces may still be getting their
// lists when it answers (ReadBackWork::Finish).
bool ReadFaces(const DescriptorServices& services, DescriptorRef object, Mesh& mesh, ReadBackWork& work) {
    const int32_t faceBytes = DataSize(services, object, "facl"_fcc);
    const auto count = static_cast<int32_t>(faceBytes / static_cast<int32_t>(kFaceRecordSize));
    if (count <= 0) return true;
    const int32_t cornerBytes = DataSize(services, object, "faci"_fcc);
    const uint64_t recordBytes = static_cast<uint64_t>(count) * sizeof(Face);
    // getData copies a block whole, a ragged end with it.
    const auto tail = static_cast<uint64_t>(std::max(cornerBytes, faceBytes % int32_t{kFaceRecordSize}));
    if (recordBytes + tail > std::numeric_limits<std::size_t>::max()) return false;
    const auto blockBytes = static_cast<std::size_t>(recordBytes + tail);
    Block block(static_cast<unsigned char*>(AllocBlock(blockBytes)));
    if (block == nullptr) return false;
    WorkerPool& pool = work.PoolFor(blockBytes);
    TouchPages(pool, block.get(), blockBytes);
    // 'facl' lands at the end of the records' room and is decoded in place.
    unsigned char* const records = block.get() + (recordBytes - static_cast<uint64_t>(count) * kFaceRecordSize);
    services.descriptors.getData(object, "facl"_fcc, records);
    auto* const faces = reinterpret_cast<Face*>(block.get());
    auto* const corners = reinterpret_cast<int32_t*>(block.get() + recordBytes);
    const auto valueCount = static_cast<int32_t>(cornerBytes / static_cast<int32_t>(sizeof(int32_t)));
    CornerSpread& spread = work.SpreadFor(faces, count, corners, valueCount);
    FaceDecode decode{records, count, faces, &spread, pool.Threads() - 1, {}};
    decode.job.run = FaceDecode::Run;
    decode.job.argument = &decode;
    pool.Submit(decode.job);
    if (valueCount > 0) services.descriptors.getData(object, "faci"_fcc, corners);
    pool.Wait(decode.job);
    // Until their lists are started, the faces may hold the sender's addresses.
    if (!spread.Start(pool)) return false;
    mesh.faces = reinterpret_cast<Face*>(block.release());
    mesh.faceCount = count;
    return true;
}

// Every line array holds `lineCount` elements, which the last line key
// present decides, so that no element a reader expects lies outside it.
bool ReadLines(const DescriptorServices& services, DescriptorRef object, Mesh& mesh, ReadBackWork& work) {
    for (auto [key, size] : {std::pair{"lncl"_fcc, sizeof(Vec3)}, std::pair{"lnfl"_fcc, sizeof(Vec3)},
                             std::pair{"lnmt"_fcc, sizeof(int32_t)}}) {
        uint8_t present = 0;
        services.descriptors.containsKey(object, key, &present);
        if (present != 0) mesh.lineCount = ElementsUnder(services, object, key, size);
    }
    return ReadArray(services, object, "lncl"_fcc, mesh.lineCount, &mesh.lineColors, work) &&
           ReadArray(services, object, "lnfl"_fcc, mesh.lineCount, &mesh.lineFlags, work) &&
           ReadArray(services, object, "lnmt"_fcc, mesh.lineCount, &mesh.lineMaterials, work);
}

template <class Element>
bool ReadCountedArray(const DescriptorServices& services, DescriptorRef object, FourCC key, int32_t& count,
                      Element** array, ReadBackWork& work) {
    count = ElementsUnder(services, object, key, sizeof(Element));
    return ReadArray(services, object, key, count, array, work);
}

bool ReadMesh(const DescriptorServices& services, DescriptorRef object, Mesh& mesh, ReadBackWork& work) {
    FetchFields(services, object, &mesh, kMeshNameFields);
    const bool complete =
        ReadCountedArray(services, object, "verl"_fcc, mesh.vertexCount, &mesh.vertices, work) &&
        ReadCountedArray(services, object, "nrml"_fcc, mesh.normalCount, &mesh.normals, work) &&
        ReadLines(services, object, mesh, work) &&
        ReadCountedArray(services, object, "vnvl"_fcc, mesh.vertexNormalCount, &mesh.vertexNormals, work) &&
        ReadCountedArray(services, object, "uvl "_fcc, mesh.uvCount, &mesh.uvs, work) &&
        ReadFaces(services, object, mesh, work);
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
