#include "tests/common/failing_alloc.h"

#include <atomic>
#include <limits>

#include "scene/alloc_block.h"
#include "scene/block_heap.h"

namespace {
// Atomic, because the reader's workers allocate too.
std::atomic<std::size_t> calls{0};
std::atomic<std::size_t> allowed{std::numeric_limits<std::size_t>::max()};
std::atomic<std::size_t> largest{std::numeric_limits<std::size_t>::max()};
}  // namespace

namespace failing_alloc {
void FailAfter(std::size_t n) {
    calls = 0;
    allowed = n;
}
void FailAbove(std::size_t bytes) { largest = bytes; }
void Reset() {
    FailAfter(std::numeric_limits<std::size_t>::max());
    FailAbove(std::numeric_limits<std::size_t>::max());
}
std::size_t Calls() { return calls; }
}  // namespace failing_alloc

void* AllocBlock(std::size_t size) {
    if (size > largest) return nullptr;
    // Counts only what succeeds, so that exactly `allowed` allocations do.
    std::size_t seen = calls.load();
    do {
        if (seen >= allowed) return nullptr;
    } while (!calls.compare_exchange_weak(seen, seen + 1));
    return TakeHeapBlock(size);
}
