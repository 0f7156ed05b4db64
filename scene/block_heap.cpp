#include "scene/block_heap.h"

#include <mimalloc.h>

#ifdef _WIN32
namespace {
// mimalloc keeps the records of threads that ended for threads yet to
// come, and gives them back only when the main thread is done, which for a
// module's heap never comes: the process goes on after the host frees the
// plug-in, and every load whose read ran on workers left their records
// behind. The module's end is the main thread's end of the heap.
struct HeapEndsWithTheModule {
    HeapEndsWithTheModule() = default;
    HeapEndsWithTheModule(const HeapEndsWithTheModule&) = delete;
    HeapEndsWithTheModule& operator=(const HeapEndsWithTheModule&) = delete;
    ~HeapEndsWithTheModule() { mi_thread_done(); }
};
const HeapEndsWithTheModule kHeapEnd;
}  // namespace
#endif

void* TakeHeapBlock(std::size_t size) {
    // An empty request still answers a block: null would read as a lack of memory.
    return mi_malloc(size == 0 ? 1 : size);
}

std::size_t BlockBytes(const void* block) { return mi_usable_size(block); }

void CollectHeap() {
    // A thread that has taken no block of its own has no heap to collect
    // with, and would give back nothing that it released.
    mi_thread_init();
    mi_collect(true);
}

void ReleaseBlock(void* block) { mi_free(block); }
