// The bytes of blocks that the calling thread holds in the block heap right
// now, from the heap itself, so that a test can see that a release gave
// back every block.
#pragma once

#include <cstddef>

std::size_t HeapInUse();

// The bytes of the system's memory that the block heap holds committed,
// for every thread.
std::size_t HeapCommitted();
