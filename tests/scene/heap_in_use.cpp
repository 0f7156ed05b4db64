#include "tests/scene/heap_in_use.h"

#include <mimalloc.h>

namespace {

// Called once for each area of pages with blocks of one size.
bool AddArea(const mi_heap_t*, const mi_heap_area_t* area, void*, std::size_t, void* total) {
    *static_cast<std::size_t*>(total) += area->used * area->block_size;
    return true;
}

}  // namespace

std::size_t HeapInUse() {
    std::size_t total = 0;
    mi_heap_visit_blocks(mi_heap_get_default(), false, &AddArea, &total);
    return total;
}

std::size_t HeapCommitted() {
    std::size_t committed = 0;
    mi_process_info(nullptr, nullptr, nullptr, nullptr, nullptr, &committed, nullptr, nullptr);
    return committed;
}
