#include "descriptor/face_corners.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "scene/alloc_block.h"

namespace {

// A face's values are copied aside before its lists overwrite them: on the
// stack for faces of up to this many corners, in a block for larger ones.
constexpr int32_t kFewCorners = 8;

}  // namespace

CornerSpread::CornerSpread(Face* faces, int32_t faceCount, int32_t* values, int32_t valueCount)
    : faces_(faces), faceCount_(faceCount), values_(values), valueCount_(valueCount) {}

CornerSpread::~CornerSpread() { Wait(); }

void CornerSpread::Plan(int parts) {
    parts = std::clamp(parts, 1, kMostWorkers);
    int64_t values = 0;
    for (int p = 0; p < parts; ++p) {
        Part& part = part_[p];
        part.spread = this;
        part.from = static_cast<int32_t>(int64_t{faceCount_} * p / parts);
        part.to = static_cast<int32_t>(int64_t{faceCount_} * (p + 1) / parts);
        part.start = values;
        for (int32_t i = part.from; i < part.to; ++i) {
            const int32_t corners = faces_[i].cornerCount;
            if (corners <= 0) continue;
            values += 4 * int64_t{corners};
            // A face of more corners than there are values never fits.
            if (4 * int64_t{corners} <= valueCount_) mostCorners_ = std::max(mostCorners_, corners);
        }
    }
    // When the values fall short, which faces fit depends on every face
    // before them: one part then takes the faces in order.
    parts_ = values <= valueCount_ ? parts : 1;
    if (parts_ == 1) part_[0].to = faceCount_;
}

bool CornerSpread::Start(WorkerPool& pool) {
    if (mostCorners_ > kFewCorners) {
        const std::size_t perPart = std::size_t{4} * static_cast<std::size_t>(mostCorners_);
        aside_ = AllocBlock(perPart * static_cast<std::size_t>(parts_) * sizeof(int32_t));
        if (aside_ == nullptr) return false;
        for (int p = 0; p < parts_; ++p) part_[p].aside = static_cast<int32_t*>(aside_) + perPart * p;
    }
    pool_ = &pool;
    for (int p = 0; p < parts_; ++p) {
        part_[p].job.run = RunPart;
        part_[p].job.argument = &part_[p];
        pool.Submit(part_[p].job);
    }
    return true;
}

void CornerSpread::Wait() {
    if (pool_ != nullptr) {
        for (int p = 0; p < parts_; ++p) pool_->Wait(part_[p].job);
        pool_ = nullptr;
    }
    ReleaseBlock(aside_);
    aside_ = nullptr;
}

void CornerSpread::RunPart(void* part) noexcept {
    const auto& self = *static_cast<const Part*>(part);
    self.spread->Spread(self);
}

namespace {

// Turns a face's values, four per corner, into its four lists in place.
// Faces of three and four corners, nearly all of them, are turned with the
// count known, without a loop or a call to copy them aside.
template <int32_t kCorners>
void TurnCorners(int32_t* values) {
    int32_t received[4 * kCorners];
    std::memcpy(received, values, sizeof received);
    for (int32_t list = 0; list < 4; ++list) {
        for (int32_t corner = 0; corner < kCorners; ++corner) {
            values[list * kCorners + corner] = received[4 * corner + list];
        }
    }
}

void TurnCorners(int32_t* values, int32_t corners, int32_t* aside) {
    for (int32_t k = 0; k < 4 * corners; ++k) aside[k] = values[k];
    for (int32_t list = 0; list < 4; ++list) {
        for (int32_t corner = 0; corner < corners; ++corner) values[list * corners + corner] = aside[4 * corner + list];
    }
}

}  // namespace

void CornerSpread::Spread(const Part& part) const {
    int32_t few[4 * kFewCorners];
    // The values of the faces that fit never pass valueCount_, an int32_t.
    auto next = static_cast<int32_t>(part.start);
    const auto valueCount = static_cast<int32_t>(valueCount_);
    for (int32_t i = part.from; i < part.to; ++i) {
        Face& face = faces_[i];
        const int32_t corners = face.cornerCount;
        if (corners <= 0 || corners > (valueCount - next) / 4) {
            face.cornerCount = 0;
            face.vertexIndices = face.normalIndices = face.uvIndices = face.extraIndices = nullptr;
            continue;
        }
        int32_t* const vertex = values_ + next;
        switch (corners) {
            case 3: TurnCorners<3>(vertex); break;
            case 4: TurnCorners<4>(vertex); break;
            default: TurnCorners(vertex, corners, corners > kFewCorners ? part.aside : few);
        }
        face.vertexIndices = vertex;
        face.normalIndices = vertex + corners;
        face.uvIndices = vertex + 2 * corners;
        face.extraIndices = vertex + 3 * corners;
        next += 4 * corners;
    }
}
