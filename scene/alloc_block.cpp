#include "scene/alloc_block.h"

#include <cstdlib>

#ifdef _WIN32
#include <emmintrin.h>

#include <atomic>

namespace {

// The Windows heap lets one caller in at a time, and once its lock is
// contended the waiting goes through the system, which under Wine cost a
// reader on two threads more than it gained. Callers queue here instead,
// spinning in user space, so that the heap's own lock is never contended.
std::atomic_flag heapBusy = ATOMIC_FLAG_INIT;

class HeapTurn {
public:
    HeapTurn() {
        while (heapBusy.test_and_set(std::memory_order_acquire)) _mm_pause();
    }
    ~HeapTurn() { heapBusy.clear(std::memory_order_release); }
    HeapTurn(const HeapTurn&) = delete;
    HeapTurn& operator=(const HeapTurn&) = delete;
};

}  // namespace
#endif

void* AllocBlock(std::size_t size) {
#ifdef _WIN32
    const HeapTurn turn;
#endif
    // malloc(0) may answer null, which callers would take for a lack of memory.
    return std::malloc(size == 0 ? 1 : size);
}
