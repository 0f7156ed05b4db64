#include "scene/alloc_block.h"

#include <cstdlib>

void* AllocBlock(std::size_t size) {
    // malloc(0) may answer null, which callers would take for a lack of memory.
    return std::malloc(size == 0 ? 1 : size);
}
