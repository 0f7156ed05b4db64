// Fresh memory costs a fault on the first touch of each of its pages, and
// the faults of one thread come one after the other: the 84 MB that the
// read back of a million faces copies into one block took about 50 ms of
// faults under Wine, the copy itself 10. Touched on several threads, the
// faults overlap: about 18 ms on four.
#pragma once

#include <cstddef>

// Touches every page of the `bytes` bytes at `block`, which are fresh and
// hold nothing yet, on up to four threads with the calling one; a block too
// small to share is left as it is, and so are parts whose thread the system
// does not give. Every thread has ended when it answers.
void TouchPages(void* block, std::size_t bytes);
