// A module of the tests' with the block heap linked in as the plug-in links
// it: blocks taken on threads that end before the calling thread releases
// the blocks, as a chunked read takes them, and the module freed after.
#include <windows.h>

#include <vector>

#include "scene/block_heap.h"

namespace {

constexpr int kBlocksEach = 4000;

struct Taken {
    void* blocks[kBlocksEach];
};

DWORD WINAPI TakeBlocks(LPVOID argument) {
    Taken& taken = *static_cast<Taken*>(argument);
    for (int i = 0; i < kBlocksEach; ++i) {
        taken.blocks[i] = TakeHeapBlock(static_cast<std::size_t>(8 + i % 120));
        if (taken.blocks[i] == nullptr) return 1;
    }
    return 0;
}

}  // namespace

// Answers the threads that took all their blocks (`threads` when all is well).
extern "C" int TakeBlocksOnThreads(int threads) {
    std::vector<Taken> taken(static_cast<std::size_t>(threads));
    std::vector<HANDLE> running;
    for (Taken& each : taken) {
        const HANDLE thread = CreateThread(nullptr, 0, TakeBlocks, &each, 0, nullptr);
        if (thread == nullptr) break;
        running.push_back(thread);
    }
    int whole = 0;
    for (const HANDLE thread : running) {
        WaitForSingleObject(thread, INFINITE);
        DWORD code = 1;
        if (GetExitCodeThread(thread, &code) && code == 0) ++whole;
        CloseHandle(thread);
    }
    for (std::size_t t = 0; t < running.size(); ++t) {
        for (void* block : taken[t].blocks) ReleaseBlock(block);
    }
    return whole;
}
