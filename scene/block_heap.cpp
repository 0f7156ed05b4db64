#include "scene/block_heap.h"

#include <mimalloc.h>

#include "scene/alloc_block.h"

void* TakeHeapBlock(std::size_t size) {
    // An empty request still answers a block: null would read as a lack of memory.
    return mi_malloc(size == 0 ? 1 : size);
}

void ReleaseBlock(void* block) { mi_free(block); }
