#include "descriptor/face_blocks.h"

#include <algorithm>

#include "descriptor/face_record_codec.h"
#include "scene/block_heap.h"
#include "threads/thread_layer.h"

namespace {

using Part = FaceParts::Part;

// Starting a thread costs about 1.5 ms under Wine: a part smaller than this
// would not win it back.
constexpr int32_t kFacesPerPart = 1 << 16;

int32_t CornersOf(const Face& face) { return std::max(face.cornerCount, 0); }

int32_t IndexAt(const int32_t* indices, int32_t corner) { return indices != nullptr ? indices[corner] : 0; }

// Cuts `count` faces into parts of about equal size; answers their number.
int Split(int32_t count, Part (&parts)[FaceParts::kMostParts]) {
    const int threads = std::min(FaceParts::kMostParts, ProcessorCount());
    const int partCount = std::clamp(static_cast<int>(count / kFacesPerPart), 1, threads);
    for (int p = 0; p < partCount; ++p) {
        parts[p].begin = static_cast<int32_t>(int64_t{count} * p / partCount);
        parts[p].end = static_cast<int32_t>(int64_t{count} * (p + 1) / partCount);
    }
    return partCount;
}

// The owner is busy with the host while the workers gather, so each part
// has a worker of its own; a single part runs on the owner.
int PoolThreads(int partCount) { return partCount > 1 ? partCount + 1 : 1; }

}  // namespace

FaceParts::FaceParts(const Face* faces, int32_t count)
    : faces_(faces),
      partCount_(Split(faces != nullptr ? std::max(count, 0) : 0, parts_)),
      pool_(PoolThreads(partCount_)) {
    // Each part counts its own: one thread read a million faces in 3 ms.
    int64_t counts[kMostParts] = {};
    pool_.Run(static_cast<uint32_t>(partCount_), [&](uint32_t p, int) {
        for (int32_t i = parts_[p].begin; i < parts_[p].end; ++i) counts[p] += CornersOf(faces[i]);
    });
    for (int p = 0; p < partCount_; ++p) {
        parts_[p].firstCorner = corners_;
        corners_ += counts[p];
    }
}

FaceParts::~FaceParts() {
    FinishCorners();
    FinishReleasing();
}

template <class Work>
void FaceParts::OnEachPart(const Work& work) {
    pool_.Run(static_cast<uint32_t>(partCount_), [&](uint32_t p, int) { work(parts_[p]); });
}

void FaceParts::EncodeRecords(unsigned char* out) {
    OnEachPart([&](const Part& part) {
        EncodeFaceRecords(faces_ + part.begin, part.end - part.begin, out + int64_t{part.begin} * kFaceRecordSize);
    });
}

void FaceParts::GatherPart(FaceParts& parts, const Part& part) {
    int32_t* next = parts.cornersOut_ + part.firstCorner * 4;
    for (int32_t i = part.begin; i < part.end; ++i) {
        const Face& face = parts.faces_[i];
        for (int32_t corner = 0; corner < CornersOf(face); ++corner) {
            *next++ = IndexAt(face.vertexIndices, corner);
            *next++ = IndexAt(face.normalIndices, corner);
            *next++ = IndexAt(face.uvIndices, corner);
            *next++ = IndexAt(face.extraIndices, corner);
        }
    }
}

void FaceParts::ReleasePart(FaceParts& parts, const Part& part) {
    ReleaseFaceLists(parts.releasing_->faces, part.begin, part.end);
    // The blocks went back to the pages of the threads that made them, most
    // of which have ended: collected by the last part, their memory goes
    // back to the system before the host's copies of the tree grow into it.
    if (parts.unreleased_.fetch_sub(1, std::memory_order_acq_rel) == 1) CollectHeap();
}

void FaceParts::SubmitParts(PartJob (&jobs)[kMostParts], PartWork work) {
    for (int p = 0; p < partCount_; ++p) {
        PartJob& job = jobs[p];
        job.parts = this;
        job.part = p;
        job.work = work;
        job.job.argument = &job;
        job.job.run = [](void* argument) noexcept {
            const auto& partJob = *static_cast<const PartJob*>(argument);
            partJob.work(*partJob.parts, partJob.parts->parts_[partJob.part]);
        };
        pool_.Submit(job.job);
    }
}

void FaceParts::WaitParts(PartJob (&jobs)[kMostParts]) {
    for (int p = 0; p < partCount_; ++p) pool_.Wait(jobs[p].job);
}

void FaceParts::StartCorners(int32_t* out) {
    cornersOut_ = out;
    gathering_ = true;
    SubmitParts(cornerJobs_, GatherPart);
}

void FaceParts::FinishCorners() {
    if (!gathering_) return;
    WaitParts(cornerJobs_);
    gathering_ = false;
}

void FaceParts::StartReleasing(Mesh& mesh) {
    releasing_ = &mesh;
    unreleased_.store(partCount_, std::memory_order_relaxed);
    SubmitParts(releaseJobs_, ReleasePart);
}

void FaceParts::FinishReleasing() {
    if (releasing_ == nullptr) return;
    WaitParts(releaseJobs_);
    // The faces' index arrays are gone: a face count of 0 leaves them be
    // when the rest of the mesh goes.
    releasing_->faceCount = 0;
    releasing_ = nullptr;
}
