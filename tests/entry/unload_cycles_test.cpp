// A host that loads the shipped module, opens one document and frees it,
// thousands of times in one process: the module must leave nothing behind
// (no thread-local slot, handle, thread, memory or pin), or a long-running
// host runs out of slots after a few hundred opens. The same holds for the
// support library and the runtime that the module loads with it: a real
// host does not keep the support library, so the module's import loads and
// frees it each cycle, and the module loads and frees the runtime for each
// rendered open. OBJFMT_UNLOAD_CYCLES sets the cycles (scripts/unload-cycles
// runs the long form).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/host/process/module_path.h"
#include "platform/host/session/host_session.h"
#include "platform/host/soak/process_usage.h"
#include "reader/obj_chunks.h"
#include "tests/reader/test_files.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDefaultCycles = 300;
constexpr int kLargeEvery = 10;
// The figures after this many cycles are the ones the rest must keep: by
// then the heap has held a large read twice and the system has made what it
// makes once per process.
constexpr int kSettlingCycles = 20;
// Pages the heap may still take after settling: the large reads leave it
// fragmented differently each time. A module that leaks what the toolchain's
// thread library keeps per load grows by about 9 KiB a cycle, 2.6 MiB over
// the short form's cycles.
constexpr uint64_t kMemorySlack = uint64_t{1} << 20;
// Handles the system opens and closes for its own work.
constexpr uint32_t kHandleSlack = 8;

int Cycles() {
    const char* setting = std::getenv("OBJFMT_UNLOAD_CYCLES");
    const int cycles = setting != nullptr ? std::atoi(setting) : kDefaultCycles;
    return cycles > kSettlingCycles ? cycles : kDefaultCycles;
}

// A model larger than the chunked reading's threshold.
std::string LargeModel() {
    std::string text = "mtllib none.mtl\n";
    for (int i = 1; text.size() < static_cast<std::size_t>(kChunkedFileSize) + 4096; ++i) {
        text += "v " + std::to_string(i % 1000) + ".5 " + std::to_string(i % 77) + " 0.25\nvt 0.5 0.75\n";
        if (i > 2) text += "f " + std::to_string(i) + "/" + std::to_string(i) + " -2/-2 -3/-3\n";
    }
    return text;
}

struct Cycle {
    int16_t status = 0;
    int16_t selector = 0;
    std::size_t rowsCommitted = 0;
    std::size_t faults = 0;
    // Which of the modules were gone once the session ended.
    bool pluginFreed = false;
    bool supportFreed = false;
    bool runtimeFreed = false;
};

Cycle LoadOpenFree(const fs::path& model, bool pixels) {
    Cycle cycle;
    {
        standin::SessionOptions options;
        options.requestedColumns = 64;
        options.requestedRows = 64;
        options.renderPixels = pixels;
        options.layer = standin::LayerMode::Record;
        standin::HostSession session(std::move(options));
        std::string reason;
        if (!session.LoadPlugin(standin::BesideExecutable(L"objformat.dll"), &reason) ||
            !session.OpenDocument(model.wstring(), &reason)) {
            ADD_FAILURE() << reason;
            return cycle;
        }
        const standin::OpenOutcome outcome = session.Open();
        cycle.status = outcome.status;
        cycle.selector = outcome.selector;
        cycle.rowsCommitted = session.observed().commits.size();
        cycle.faults = session.observed().faults.size();
    }
    cycle.pluginFreed = GetModuleHandleW(L"objformat.dll") == nullptr;
    cycle.supportFreed = GetModuleHandleW(L"PLUGIN.dll") == nullptr;
    cycle.runtimeFreed = GetModuleHandleW(L"rt3d.dll") == nullptr;
    return cycle;
}

const char* Gone(bool freed) { return freed ? "freed" : "still loaded"; }

// Runs the cycles; a host that holds the support library keeps it loaded
// throughout, so that what is measured is what the plug-in leaves.
void RunCycles(bool hostHoldsSupport) {
    const HMODULE support = hostHoldsSupport ? LoadLibraryW(standin::BesideExecutable(L"PLUGIN.dll").c_str()) : nullptr;
    ASSERT_EQ(support != nullptr, hostHoldsSupport);
    ASSERT_EQ(GetModuleHandleW(L"objformat.dll"), nullptr);
    ASSERT_EQ(GetModuleHandleW(L"rt3d.dll"), nullptr);
    // Large models are read in chunks on several threads.
    ASSERT_EQ(_putenv("OBJFMT_READER_THREADS=4"), 0);
    const TempFolder folder;
    const fs::path large = folder.Write("large.obj", LargeModel());
    const fs::path small = fs::path(OBJFMT_EXAMPLES_DIR) / "still_life.obj";

    const int cycles = Cycles();
    soak::ProcessUsage settled;
    soak::ProcessUsage last;
    int failures = 0;
    for (int i = 0; i < cycles; ++i) {
        const bool isLarge = i % kLargeEvery == kLargeEvery - 1;
        const Cycle cycle = LoadOpenFree(isLarge ? large : small, !isLarge);
        const bool ok = cycle.status == 0 && cycle.faults == 0 && cycle.pluginFreed && cycle.runtimeFreed &&
                        cycle.supportFreed != hostHoldsSupport && (isLarge || cycle.rowsCommitted > 0);
        if (!ok && ++failures <= 5) {
            ADD_FAILURE() << "cycle " << i << (isLarge ? " (large)" : " (small)") << ": status " << cycle.status
                          << " at selector " << cycle.selector << ", " << cycle.rowsCommitted << " row commits, "
                          << cycle.faults << " host faults, module " << Gone(cycle.pluginFreed) << ", support library "
                          << Gone(cycle.supportFreed) << ", runtime " << Gone(cycle.runtimeFreed);
        }
        if (i + 1 == kSettlingCycles) {
            ASSERT_TRUE(soak::MeasureProcess(&settled));
        }
    }
    ASSERT_TRUE(soak::MeasureProcess(&last));
    _putenv("OBJFMT_READER_THREADS=");
    if (support != nullptr) FreeLibrary(support);

    EXPECT_EQ(failures, 0) << "cycles that failed";
    std::printf("%d cycles: next thread-local slot %u -> %u, handles %u -> %u, private memory %.2f -> %.2f MiB\n",
                cycles, settled.nextTlsSlot, last.nextTlsSlot, settled.handles, last.handles,
                double(settled.privateBytes) / 1048576.0, double(last.privateBytes) / 1048576.0);
    EXPECT_EQ(last.nextTlsSlot, settled.nextTlsSlot);
    EXPECT_LE(last.handles, settled.handles + kHandleSlack);
    EXPECT_LE(last.privateBytes, settled.privateBytes + kMemorySlack);
}

TEST(UnloadCycles, ThousandsOfLoadsOpensAndFreesLeaveTheHostAsItWas) { RunCycles(false); }

TEST(UnloadCycles, AHostThatHoldsTheSupportLibraryFindsThePluginLeavesNothing) { RunCycles(true); }

}  // namespace
