// The allocation routine of the reader, the scene model and the descriptor
// code. Blocks are released with std::free.
//
// It lives in a library of its own (scene_alloc) so that a test executable
// can link its own AllocBlock in its place and fail chosen allocations.
#pragma once

#include <cstddef>

// A block of `size` bytes, or null when memory runs out.
void* AllocBlock(std::size_t size);
