// The bytes that this process holds on the C heap right now, from the heap
// itself, so that a test can see that a release gave back every block.
#pragma once

#include <cstddef>

std::size_t HeapInUse();
