/*
 * Takes the place of the C allocation functions and keeps a running total of the bytes held and
 * its peak. Each replacement passes the request on to glibc and reports the block to Held or
 * Released, which do nothing while counting is off. Current and Peak add what mimalloc reports as
 * committed to these counters.
 */
#include "bench/heap_meter.h"

#include <malloc.h>
#include <mimalloc.h>

#include <atomic>
#include <cstring>
#include <utility>

extern "C" {
// glibc's own entry points: calling malloc from its replacement would recurse without end.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
void* __libc_memalign(std::size_t, std::size_t);
}

namespace {
std::atomic<std::size_t> current{0};
std::atomic<std::size_t> peak{0};
std::atomic<bool> enabled{false};

void Held(void* block) {
    if (block == nullptr || !enabled.load(std::memory_order_relaxed)) return;
    // The usable size is counted, not the requested one, because a release knows only the pointer
    // and has to subtract the same number.
    const std::size_t now = current += malloc_usable_size(block);
    std::size_t seen = peak.load();
    // A failed exchange reloads seen, so the loop ends once this thread's total is stored or
    // another thread has stored a higher one.
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

void Released(void* block) {
    if (block != nullptr && enabled.load(std::memory_order_relaxed)) current -= malloc_usable_size(block);
}
}  // namespace

namespace heap_meter {
void Enable(bool on) { enabled = on; }
namespace {
// What the block heap has committed of the system, now and at most.
std::pair<std::size_t, std::size_t> BlockHeapCommit() {
    std::size_t rss = 0, peakRss = 0, commit = 0, peakCommit = 0, faults = 0;
    mi_process_info(nullptr, nullptr, nullptr, &rss, &peakRss, &commit, &peakCommit, &faults);
    return {commit, peakCommit};
}
}  // namespace

std::size_t Current() { return current + BlockHeapCommit().first; }
std::size_t Peak() { return peak + BlockHeapCommit().second; }
// Only the C heap's peak starts again; mimalloc's part of Peak is untouched.
void ResetPeak() { peak = current.load(); }
}  // namespace heap_meter

extern "C" {
void* malloc(std::size_t size) {
    void* block = __libc_malloc(size);
    Held(block);
    return block;
}
void* calloc(std::size_t count, std::size_t size) {
    void* block = __libc_calloc(count, size);
    Held(block);
    return block;
}
void* realloc(void* old, std::size_t size) {
    // Has to come before the reallocation, while the old block's size can still be read.
    Released(old);
    void* block = __libc_realloc(old, size);
    // A failed reallocation leaves the old block allocated, so it is counted again; with size 0 a
    // null result means it was freed.
    Held(block != nullptr ? block : (size == 0 ? nullptr : old));
    return block;
}
void free(void* block) {
    Released(block);
    __libc_free(block);
}
void* memalign(std::size_t alignment, std::size_t size) {
    void* block = __libc_memalign(alignment, size);
    Held(block);
    return block;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    *out = memalign(alignment, size);
    return *out != nullptr ? 0 : 12;
}
}
