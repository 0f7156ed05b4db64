#include "scene/alloc_block.h"

#include <cerrno>

#include "scene/alloc_block_heap.h"
#include "scene/block_heap.h"

void* AllocBlock(std::size_t size) {
    errno = 0;
    void* block = nullptr;
    if (!TakeReadHeapBlock(size, &block)) block = TakeHeapBlock(size);
    // Only the error of memory running out counts: the heap's first block
    // sets errno from a probe of the machine that found nothing (ENOENT
    // natively), and that block is as good as any.
    if (errno == ENOMEM) {
        // A block that came back all the same would never be released.
        ReleaseBlock(block);
        return nullptr;
    }
    return block;
}
