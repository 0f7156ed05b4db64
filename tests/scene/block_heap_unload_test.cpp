// The block heap inside a module that a host loads and frees again and
// again: the records the heap keeps for threads that ended go with the
// module, so that cycles whose blocks came from several threads leave no
// memory behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/host/process/module_path.h"
#include "platform/host/soak/process_usage.h"

namespace {

using TakeBlocksOnThreadsProc = int (*)(int);

// Loads the module, has 4 threads take blocks in it and frees it; false
// when a step failed or the module stayed loaded.
bool Cycle() {
    const HMODULE module = LoadLibraryW(standin::BesideExecutable(L"block_heap_module.dll").c_str());
    if (module == nullptr) return false;
    const auto take =
        reinterpret_cast<TakeBlocksOnThreadsProc>(reinterpret_cast<void*>(GetProcAddress(module, "TakeBlocksOnThreads")));
    const bool took = take != nullptr && take(4) == 4;
    FreeLibrary(module);
    return took && GetModuleHandleW(L"block_heap_module.dll") == nullptr;
}

TEST(BlockHeapUnload, ThreadsRecordsGoWithTheModule) {
    constexpr int kCycles = 300;
    constexpr int kSettling = 20;
    soak::ProcessUsage settled;
    for (int i = 0; i < kCycles; ++i) {
        ASSERT_TRUE(Cycle()) << "cycle " << i;
        if (i + 1 == kSettling) {
            ASSERT_TRUE(soak::MeasureProcess(&settled));
        }
    }
    soak::ProcessUsage last;
    ASSERT_TRUE(soak::MeasureProcess(&last));
    // Records kept for ended threads were about 16 KiB a cycle of 4
    // threads, 4.4 MiB over these cycles.
    EXPECT_LE(last.privateBytes, settled.privateBytes + (uint64_t{512} << 10));
}

}  // namespace
