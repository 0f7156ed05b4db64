// The allocation routine of the reader, the scene model and the descriptor
// code, and the one routine that releases what it gives.
//
// AllocBlock lives in a library of its own (scene_alloc) so that a test
// executable can link its own AllocBlock in its place and fail chosen
// allocations; ReleaseBlock, beside the heap, releases the blocks of either.
#pragma once

#include <cstddef>

#include "scene/block_heap.h"

// A block of `size` bytes, or null when memory runs out: when the heap
// answers none, or sets the C library's error indicator (errno) to ENOMEM
// even with a block.
void* AllocBlock(std::size_t size);
