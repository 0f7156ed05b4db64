#include "scene/page_touch.h"

#include <emmintrin.h>

#include <algorithm>

#include "threads/thread_layer.h"

namespace {

// Under Wine, on a machine of 15 cores with others at work, the read back
// of a million faces touched its 116 MB in 24 ms on four threads and 17 on
// eight, but each thread past four added about 0.9 MiB to the open's peak
// working set, which the read back reaches.
constexpr int kMostThreads = 4;
// The pieces that threads take one at a time: small enough that a block's
// last piece keeps no one waiting for long, large enough that taking one
// costs next to nothing beside its faults.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
// The smallest page of the systems the plug-in runs on.
constexpr std::size_t kPageBytes = 4096;

}  // namespace

int PageTouchThreads() { return std::min(kMostThreads, ProcessorCount()); }

PageTouch::~PageTouch() {
    if (!started_) return;
    for (int worker = 0; worker < pool_.Threads() - 1; ++worker) pool_.Wait(jobs_[worker]);
}

int PageTouch::Add(void* block, std::size_t bytes) {
    if (count_ == kMostBlocks) return -1;
    Queued& queued = blocks_[count_];
    queued.start = static_cast<unsigned char*>(block);
    queued.bytes = bytes;
    queued.firstPiece = pieces_;
    const auto pieces = static_cast<uint32_t>((bytes + kPieceBytes - 1) / kPieceBytes);
    queued.untouched.store(pieces, std::memory_order_relaxed);
    pieces_ += pieces;
    return count_++;
}

void PageTouch::Start() {
    if (pool_.Threads() < 2 || pieces_ == 0) return;
    started_ = true;
    for (int worker = 0; worker < pool_.Threads() - 1; ++worker) {
        jobs_[worker].run = TouchJob;
        jobs_[worker].argument = this;
        pool_.Submit(jobs_[worker]);
    }
}

void PageTouch::Wait(int added) {
    if (!started_ || added < 0 || added >= count_) return;
    const std::atomic<uint32_t>& untouched = blocks_[added].untouched;
    // The owner takes pieces too rather than wait idle; pieces are taken in
    // order, so once none is left, only pieces under way keep it waiting.
    while (untouched.load(std::memory_order_acquire) != 0) {
        if (!TouchNext()) _mm_pause();
    }
}

void PageTouch::TouchJob(void* touch) noexcept {
    auto& self = *static_cast<PageTouch*>(touch);
    while (self.TouchNext()) {
    }
}

bool PageTouch::TouchNext() {
    const uint32_t piece = nextPiece_.fetch_add(1, std::memory_order_relaxed);
    if (piece >= pieces_) return false;
    int at = 0;
    while (at + 1 < count_ && blocks_[at + 1].firstPiece <= piece) ++at;
    Queued& queued = blocks_[at];
    const std::size_t from = std::size_t{piece - queued.firstPiece} * kPieceBytes;
    const std::size_t bytes = std::min(kPieceBytes, queued.bytes - from);
    for (std::size_t offset = 0; offset < bytes; offset += kPageBytes) queued.start[from + offset] = 0;
    // The pages are touched before the owner, seeing the count reach 0, copies into them.
    queued.untouched.fetch_sub(1, std::memory_order_release);
    return true;
}
