#include "scene/alloc_block_heap.h"

#include <mimalloc.h>

#include <atomic>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace {

using ThreadIdentity = uintptr_t;

ThreadIdentity ThisThread() {
#ifdef _WIN32
    return GetCurrentThreadId();
#else
    return reinterpret_cast<ThreadIdentity>(pthread_self());
#endif
}

// One slot for each reader thread and the threads that call the module.
constexpr int kSlots = 272;

struct Slot {
    // Written by the slot's thread alone; other threads only compare it
    // with their own identity, which it never holds.
    std::atomic<ThreadIdentity> owner{0};
    mi_heap_t* heap = nullptr;  // read by the owner alone
};

Slot gSlots[kSlots];
// Slots at or past this one have never been taken.
std::atomic<int> gSlotsUsed{0};

}  // namespace

ThreadReadHeap::ThreadReadHeap() {
    mi_heap_t* heap = mi_heap_new();
    if (heap == nullptr) return;
    const ThreadIdentity me = ThisThread();
    for (int i = 0; i < kSlots; ++i) {
        ThreadIdentity free = 0;
        if (!gSlots[i].owner.compare_exchange_strong(free, me)) continue;
        gSlots[i].heap = heap;
        int used = gSlotsUsed.load();
        while (used < i + 1 && !gSlotsUsed.compare_exchange_weak(used, i + 1)) {
        }
        slot_ = i;
        return;
    }
    mi_heap_delete(heap);
}

ThreadReadHeap::~ThreadReadHeap() {
    if (slot_ < 0) return;
    Slot& slot = gSlots[slot_];
    mi_heap_delete(slot.heap);
    // The pages that the read's blocks leave empty move to the default
    // heap, which frees empty pages only as it allocates; a thread that
    // takes its blocks from read heaps hardly does, so they piled up, some
    // 40 KiB an open of a small model, until they are freed here.
    mi_collect(false);
    slot.heap = nullptr;
    slot.owner.store(0);
}

bool TakeReadHeapBlock(std::size_t size, void** block) {
    const int used = gSlotsUsed.load(std::memory_order_relaxed);
    if (used == 0) return false;
    const ThreadIdentity me = ThisThread();
    for (int i = 0; i < used; ++i) {
        if (gSlots[i].owner.load(std::memory_order_relaxed) != me) continue;
        // An empty request still answers a block: null would read as a lack of memory.
        *block = mi_heap_malloc(gSlots[i].heap, size == 0 ? 1 : size);
        return true;
    }
    return false;
}
