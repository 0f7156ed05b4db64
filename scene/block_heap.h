// The heap that every block of the scene, the reader and the descriptor code
// comes from: mimalloc, linked into the module, so that its many small
// blocks neither queue on the process's heap nor mix with the host's.
//
// AllocBlock takes its blocks from here; so does the tests' AllocBlock that
// fails on request, so that ReleaseBlock pairs with either.
#pragma once

#include <cstddef>

// A block of `size` bytes (at least one), or null when memory runs out.
void* TakeHeapBlock(std::size_t size);

// The bytes a block from AllocBlock spans, at least those asked for; 0 for null.
std::size_t BlockBytes(const void* block);

// Takes the pages of threads that have ended into the calling thread's
// heap, and gives the memory of released blocks back to the system.
void CollectHeap();

// Releases a block from AllocBlock; accepts null.
void ReleaseBlock(void* block);
