#include "tests/scene/heap_in_use.h"

// GCC names AddressSanitizer with a macro, clang only as a feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OBJFMT_CLANG_ASAN 1
#endif
#endif

#if defined(_WIN32)
#include <malloc.h>

std::size_t HeapInUse() {
    _HEAPINFO entry{};
    std::size_t used = 0;
    while (_heapwalk(&entry) == _HEAPOK) {
        if (entry._useflag == _USEDENTRY) used += entry._size;
    }
    return used;
}

#elif defined(__SANITIZE_ADDRESS__) || defined(OBJFMT_CLANG_ASAN)
// The sanitizer's own count; its allocator is not the C library's.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();

std::size_t HeapInUse() { return __sanitizer_get_current_allocated_bytes(); }

#else
#include <malloc.h>

std::size_t HeapInUse() { return mallinfo2().uordblks; }

#endif
