/*
 * Defines AllocBlock over malloc, refusing requests by count or size according to limits tests set
 * in unsynchronised globals.
 */
#include "tests/support/failing_alloc.h"

#include <cstdlib>
#include <limits>

#include "scene/alloc_block.h"

namespace {
std::size_t calls = 0;
std::size_t allowed = std::numeric_limits<std::size_t>::max();
std::size_t largest = std::numeric_limits<std::size_t>::max();
}  // namespace

namespace failing_alloc {
void FailAfter(std::size_t n) {
    calls = 0;
    allowed = n;
}
void FailAbove(std::size_t bytes) { largest = bytes; }
void Reset() {
    FailAfter(std::numeric_limits<std::size_t>::max());
    FailAbove(std::numeric_limits<std::size_t>::max());
}
std::size_t Calls() { return calls; }
}  // namespace failing_alloc

void* AllocBlock(std::size_t size) {
    // Refusals aren't counted: after FailAfter(2), two blocks succeed, then Calls() stays 2.
    if (calls >= allowed || size > largest) return nullptr;
    ++calls;
    // malloc(0) may answer null, which would look like a refusal.
    return std::malloc(size == 0 ? 1 : size);
}
