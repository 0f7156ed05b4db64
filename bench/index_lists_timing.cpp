// The four index lists of FACES triangles made with AllocBlock as the
// reader makes them, one face after another, in a process of its own as
// the first open in a host is; prints the milliseconds taken. Built
// natively and for 32-bit Windows: no reading of those faces can take less
// while every face owns four blocks. With "read-heap" the blocks come from
// a heap made for the read, as the descriptor's read back takes them.
//   index_lists_timing FACES [read-heap]
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <vector>

#include "scene/alloc_block.h"
#include "scene/alloc_block_heap.h"

int main(int argc, char** argv) {
    const bool readHeap = argc == 3 && std::strcmp(argv[2], "read-heap") == 0;
    if ((argc != 2 && !readHeap) || std::atoll(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: index_lists_timing FACES [read-heap]\n");
        return 2;
    }
    const auto faces = static_cast<std::size_t>(std::atoll(argv[1]));
    std::vector<int32_t*> lists(4 * faces);
    const int32_t corners[3] = {1, 2, 3};
    std::optional<ThreadReadHeap> heap;
    const auto start = std::chrono::steady_clock::now();
    if (readHeap) heap.emplace();
    for (std::size_t i = 0; i < lists.size(); ++i) {
        lists[i] = static_cast<int32_t*>(AllocBlock(sizeof corners));
        if (lists[i] == nullptr) {
            std::fprintf(stderr, "index_lists_timing: no memory\n");
            return 1;
        }
        std::memcpy(lists[i], corners, sizeof corners);
    }
    heap.reset();
    const auto stop = std::chrono::steady_clock::now();
    std::printf("%.1f\n", std::chrono::duration<double, std::milli>(stop - start).count());
    for (int32_t* list : lists) ReleaseBlock(list);
    return 0;
}
