// Fresh memory costs a fault on the first touch of each of its pages, and
// the faults of one thread come one after the other: the 84 MB that the
// read back of a million faces copies into one block took about 50 ms of
// faults under Wine, the copy itself 10. Touched on several threads, the
// faults overlap: about 16 ms on four.
#pragma once

#include <cstddef>

class WorkerPool;

// A fresh block this large is worth starting threads for: under Wine a
// thread takes about 1.5 ms to start, and one thread faults in 8 MiB in
// about 5 ms.
inline constexpr std::size_t kBlockWorthThreads = std::size_t{8} << 20;

// The threads a pool for touching pages should have, its owner among them.
int PageTouchThreads();

// Touches every page of the `bytes` bytes at `block`, which are fresh and
// hold nothing yet, shared among the pool's threads, its owner (the
// caller) among them; a block too small to share is left as it is. Every
// share has been touched when it answers.
void TouchPages(WorkerPool& pool, void* block, std::size_t bytes);
