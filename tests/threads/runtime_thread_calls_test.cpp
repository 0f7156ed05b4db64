// The thread calls that a plug-in module answers for the compiler's runtime
// support: exceptions and thread-local values stay each thread's own, a
// function-local static is made and a once-routine run once however many
// threads race to them, and a module loaded, used on threads and freed
// again and again leaves no thread-local slot, handle or memory behind.
#include <windows.h>
#include <malloc.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/host/process/module_path.h"
#include "platform/host/soak/process_usage.h"

namespace {

using ThrowOnThreadsProc = int (*)(int, int);
using RaceToStaticProc = int (*)(int);
using OnceOnThreadsProc = int (*)(int);

class RuntimeModule {
public:
    RuntimeModule() : module_(LoadLibraryW(standin::BesideExecutable(L"runtime_calls_module.dll").c_str())) {}
    ~RuntimeModule() {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    RuntimeModule(const RuntimeModule&) = delete;
    RuntimeModule& operator=(const RuntimeModule&) = delete;

    bool Loaded() const { return module_ != nullptr; }
    int ThrowOnThreads(int threads, int rounds) const { return Resolve<ThrowOnThreadsProc>("ThrowOnThreads")(threads, rounds); }
    int RaceToStatic(int threads) const { return Resolve<RaceToStaticProc>("RaceToStatic")(threads); }
    int OnceOnThreads(int threads) const { return Resolve<OnceOnThreadsProc>("OnceOnThreads")(threads); }

private:
    template <class Proc>
    Proc Resolve(const char* name) const {
        return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }
    HMODULE module_;
};

// Bytes in use in the runtime library's heap, which the module allocates
// from too; 0 when it cannot be walked.
uint64_t HeapInUse() {
    _HEAPINFO entry{};
    uint64_t bytes = 0;
    int status;
    while ((status = _heapwalk(&entry)) == _HEAPOK) {
        if (entry._useflag == _USEDENTRY) bytes += entry._size;
    }
    return status == _HEAPEND ? bytes : 0;
}

TEST(RuntimeThreadCalls, ExceptionsAndThreadLocalValuesStayEachThreadsOwn) {
    const RuntimeModule module;
    ASSERT_TRUE(module.Loaded());
    for (const int threads : {1, 2, 8}) EXPECT_EQ(module.ThrowOnThreads(threads, 300), threads * 300) << threads << " threads";
}

TEST(RuntimeThreadCalls, AStaticThatThreadsRaceToIsMadeOnce) {
    const RuntimeModule module;
    ASSERT_TRUE(module.Loaded());
    EXPECT_EQ(module.RaceToStatic(8), 1);
}

// Every round, not most: a race lost only now and then is still a fault.
TEST(RuntimeThreadCalls, AOnceRoutineThatThreadsRaceToRunsOnceAndIsDoneForAll) {
    const RuntimeModule module;
    ASSERT_TRUE(module.Loaded());
    for (int round = 0; round < 20; ++round) EXPECT_EQ(module.OnceOnThreads(8), 1) << "round " << round;
}

TEST(RuntimeThreadCalls, AModuleFreedAfterThrowingOnThreadsLeavesNothing) {
    constexpr int kCycles = 300;
    constexpr int kSettling = 10;
    soak::ProcessUsage settled;
    uint64_t heapSettled = 0;
    for (int i = 0; i < kCycles; ++i) {
        {
            const RuntimeModule module;
            ASSERT_TRUE(module.Loaded());
            ASSERT_EQ(module.ThrowOnThreads(2, 3), 6) << "cycle " << i;
            ASSERT_EQ(module.RaceToStatic(2), 1) << "cycle " << i;
        }
        ASSERT_EQ(GetModuleHandleW(L"runtime_calls_module.dll"), nullptr) << "cycle " << i;
        if (i + 1 == kSettling) {
            ASSERT_TRUE(soak::MeasureProcess(&settled));
            heapSettled = HeapInUse();
            ASSERT_GT(heapSettled, 0u);
        }
    }
    // Each thread's values (its exception globals, its thread-local count)
    // are freed when it ends, and the module's own at its end: the heap
    // holds to the byte what it held (a leak would be about 100 bytes for
    // each of the 2 threads of each cycle).
    EXPECT_EQ(HeapInUse(), heapSettled);
    soak::ProcessUsage last;
    ASSERT_TRUE(soak::MeasureProcess(&last));
    EXPECT_EQ(last.nextTlsSlot, settled.nextTlsSlot);
    EXPECT_LE(last.handles, settled.handles + 8);
    // The toolchain's own thread library left about 11 KiB a cycle here.
    EXPECT_LE(last.privateBytes, settled.privateBytes + (uint64_t{256} << 10));
}

}  // namespace
