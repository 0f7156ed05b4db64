// A heap of one thread's own for the blocks of one read on that thread.
//
// mimalloc's default heap is found through a thread-local variable, which
// the 32-bit toolchain emulates with a lookup on every block: under Wine
// the four index lists of a million faces took 160 ms from the default
// heap and 112 ms from one made for them. A heap made for the read needs no
// thread-local state: the thread that made it is found in a small table by
// the system's thread identity.
#pragma once

#include <cstddef>

// While it lives, AllocBlock on the thread that made it takes its blocks
// from this heap. When it goes, the blocks still in use move to that
// thread's default heap and are released as any other: nothing of the read
// is lost with it. Made and ended on the same thread; a thread holds one
// at a time. When no heap can be made, blocks come from the default heap.
class ThreadReadHeap {
public:
    ThreadReadHeap();
    ~ThreadReadHeap();
    ThreadReadHeap(const ThreadReadHeap&) = delete;
    ThreadReadHeap& operator=(const ThreadReadHeap&) = delete;

private:
    int slot_ = -1;
};

// A block of `size` bytes (at least one) from the calling thread's read
// heap into `block` (null when memory ran out); false when the thread holds
// no read heap.
bool TakeReadHeapBlock(std::size_t size, void** block);
