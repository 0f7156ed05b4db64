#include "descriptor/face_blocks.h"

#include <algorithm>

#include "descriptor/face_record_codec.h"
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

}  // namespace

FaceParts::FaceParts(const Face* faces, int32_t count)
    : faces_(faces), partCount_(Split(faces != nullptr ? std::max(count, 0) : 0, parts_)), pool_(partCount_) {
    for (int p = 0; p < partCount_; ++p) {
        Part& part = parts_[p];
        part.firstCorner = corners_;
        for (int32_t i = part.begin; i < part.end; ++i) corners_ += CornersOf(faces[i]);
    }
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

void FaceParts::GatherCorners(int32_t* out) {
    OnEachPart([&](const Part& part) {
        int32_t* next = out + part.firstCorner * 4;
        for (int32_t i = part.begin; i < part.end; ++i) {
            const Face& face = faces_[i];
            for (int32_t corner = 0; corner < CornersOf(face); ++corner) {
                *next++ = IndexAt(face.vertexIndices, corner);
                *next++ = IndexAt(face.normalIndices, corner);
                *next++ = IndexAt(face.uvIndices, corner);
                *next++ = IndexAt(face.extraIndices, corner);
            }
        }
    });
}
