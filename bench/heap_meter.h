// Counts the bytes that this program holds on the C heap, and the most it
// held since the last reset: malloc and its kin are replaced for the whole
// program, so operator new and every library are counted alike. The block
// heap behind AllocBlock counts with what it has committed of the system,
// whose peak is that of the whole process: a measured read runs in a
// process of its own.
#pragma once

#include <cstddef>

namespace heap_meter {
// Counting costs an atomic operation per call: timed runs go without it.
void Enable(bool on);
std::size_t Current();
std::size_t Peak();
// The peak starts again from what is held now. Blocks allocated while
// counting was off are not counted when they are released.
void ResetPeak();
}  // namespace heap_meter
