// Every fault that the host, its support library or the plug-in's own
// memory can produce during an open, one row each, through the stand-in
// host over the shipped module (and, for the plug-in's own allocations, over
// the shipped module built with the tests' failing AllocBlock). For every
// row: the status the read sequence answers and the selector that answers
// it; nothing left behind that the host counts (handles beyond the ones the
// host keeps for the plug-in, buffers, services, descriptor references,
// parameter tokens, dialog-library openings, a loaded runtime); and the next
// open in the same process, on the same loaded module, works.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/descriptors/descriptor_host.h"
#include "platform/host/handles.h"
#include "platform/host/host_session.h"
#include "platform/host/module_path.h"
#include "protocol/four_char_code.h"
#include "protocol/status.h"

namespace {

using standin::HostSession;
using standin::LayerMode;
using standin::SessionOptions;

constexpr wchar_t kShippedModule[] = L"objformat.dll";
constexpr wchar_t kFailingAllocModule[] = L"objformat_failing_alloc.dll";

std::wstring SmallOpen() { return std::filesystem::path(OBJFMT_FIXTURES_DIR "/small.obj").wstring(); }

template <class Proc>
Proc Export(const wchar_t* module, const char* name) {
    const HMODULE loaded = GetModuleHandleW(module);
    return loaded == nullptr ? nullptr : reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(loaded, name)));
}

// PLUGIN.dll is the one the plug-in loaded from its own folder.
void FailDialogLibrary(bool fail) {
    const auto control = Export<void(HOSTCALL*)(int32_t)>(L"PLUGIN.dll", "StandInSetDialogInitFailure");
    ASSERT_NE(control, nullptr) << "PLUGIN.dll is not loaded or has no test controls";
    control(fail ? 1 : 0);
}

// Openings of the dialog library not yet closed; -1000 when PLUGIN.dll
// cannot tell.
int32_t DialogLibraryOpenings() {
    const auto openings = Export<int32_t(HOSTCALL*)()>(L"PLUGIN.dll", "StandInDialogOpenings");
    return openings == nullptr ? -1000 : openings();
}

// The failing AllocBlock of the test build: fail after `allowed` more
// allocations; negative, never.
void FailAllocBlockAfter(int32_t allowed) {
    const auto control = Export<void(HOSTCALL*)(int32_t)>(kFailingAllocModule, "FailingAllocFailAfter");
    ASSERT_NE(control, nullptr) << "the failing-allocation module is not loaded";
    control(allowed);
}
int32_t AllocBlockCalls() {
    const auto calls = Export<int32_t(HOSTCALL*)()>(kFailingAllocModule, "FailingAllocCalls");
    return calls == nullptr ? -1 : calls();
}

// The open every row starts from: a small model taken as a 3D layer at a
// size the host asks for, or, with pixels, rendered into 1024 x 1024 rows.
SessionOptions Healthy(bool pixels, LayerMode layer) {
    SessionOptions options;
    options.requestedColumns = 64;
    options.requestedRows = 48;
    options.renderPixels = pixels;
    options.layer = layer;
    return options;
}

struct Fault {
    std::string name;
    // The status the open answers and the selector that answers it (0 and 0:
    // the open succeeds).
    int16_t status;
    int16_t selector;
    bool pixels = false;
    LayerMode layer = LayerMode::Record;
    const wchar_t* module = kShippedModule;
    // Sets the fault up once the module is loaded and the document open.
    std::function<void(HostSession&)> arm = [](HostSession&) {};
};

// Handles the host keeps for the plug-in between opens: the globals, the
// size parameters and the stored scripting parameters.
int64_t KeptHandles(HostSession& session) {
    int64_t kept = 0;
    for (const HostHandle handle : {reinterpret_cast<HostHandle>(session.dataSlot()), session.record().parameterHandle,
                                    session.scriptParams().descriptor}) {
        if (standin::IsLiveHandle(handle)) ++kept;
    }
    return kept;
}

void ExpectNothingLeft(HostSession& session, int64_t handlesBefore, int64_t handleFaultsBefore) {
    for (const std::string& fault : session.observed().faults) ADD_FAILURE() << "host fault: " << fault;
    EXPECT_EQ(session.buffers().LiveCount(), 0) << "buffers left";
    EXPECT_EQ(standin::LiveHandleCount() - handlesBefore, KeptHandles(session)) << "handles left";
    EXPECT_EQ(standin::HandleFaultCount(), handleFaultsBefore) << "handles disposed of that were not live";
    EXPECT_EQ(session.layer().sceneDescriptor, nullptr) << "a lent descriptor was left in the 3D-layer record";
    EXPECT_EQ(DialogLibraryOpenings(), 0) << "dialog library openings not closed";
    EXPECT_EQ(GetModuleHandleW(L"rt3d.dll"), nullptr) << "the runtime stayed loaded";
}

// Takes every fault away again, as a host that recovered would.
void Heal(HostSession& session, std::uint16_t fileRef) {
    session.options() = Healthy(false, LayerMode::Record);
    session.record().requestedColumns = 64;
    session.record().requestedRows = 48;
    session.record().renderPixels = 0;
    session.record().fileRef = fileRef;
    session.services().Register(kDescriptorServiceName, kDescriptorServiceVersion, &standin::DescriptorServiceTable());
    session.services().Register(kListServiceName, kListServiceVersion, &standin::ListServiceTable());
    FailDialogLibrary(false);
    if (GetModuleHandleW(kFailingAllocModule) != nullptr) FailAllocBlockAfter(-1);
}

struct Loaded {
    std::unique_ptr<HostSession> session;
    bool ok = false;
};

Loaded Load(const wchar_t* module, SessionOptions options) {
    Loaded loaded{std::make_unique<HostSession>(std::move(options))};
    std::string reason;
    if (!loaded.session->LoadPlugin(standin::BesideExecutable(module), &reason) ||
        !loaded.session->OpenDocument(SmallOpen(), &reason)) {
        ADD_FAILURE() << reason;
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

void RunRow(const Fault& row) {
    SCOPED_TRACE(row.name);
    const int64_t handlesBefore = standin::LiveHandleCount();
    const int64_t handleFaultsBefore = standin::HandleFaultCount();
    {
        Loaded loaded = Load(row.module, Healthy(row.pixels, row.layer));
        if (!loaded.ok) return;
        HostSession& session = *loaded.session;
        const std::uint16_t fileRef = session.record().fileRef;
        row.arm(session);
        const standin::OpenOutcome outcome = session.Open();
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.selector, row.selector);
        ExpectNothingLeft(session, handlesBefore, handleFaultsBefore);

        Heal(session, fileRef);
        session.observed().faults.clear();
        const standin::OpenOutcome next = session.Open();
        EXPECT_EQ(next.status, 0) << "the next open, selector " << next.selector;
        ExpectNothingLeft(session, handlesBefore, handleFaultsBefore);
    }
    EXPECT_EQ(standin::LiveHandleCount(), handlesBefore) << "the host kept handles after the session ended";
}

// What one healthy open does, counted, so that the sweeps below reach every
// point of it.
struct Measured {
    int32_t abortTestCalls = 0;
    int64_t descriptorStorageCalls = 0;
    int32_t allocations = 0;
};

Measured Measure(bool pixels, LayerMode layer) {
    Measured measured;
    Loaded loaded = Load(kShippedModule, Healthy(pixels, layer));
    if (!loaded.ok) return measured;
    loaded.session->Open();
    measured.abortTestCalls = loaded.session->observed().abortTestCalls;
    measured.descriptorStorageCalls = standin::DescriptorStorageCalls();

    Loaded failing = Load(kFailingAllocModule, Healthy(pixels, layer));
    if (!failing.ok) return measured;
    FailAllocBlockAfter(-1);
    failing.session->Open();
    measured.allocations = AllocBlockCalls();
    return measured;
}

std::vector<Fault> HostFaults() {
    constexpr int16_t kHostIOError = -36;
    constexpr int16_t kHostBadFileRef = -51;
    constexpr int16_t kHostOutOfMemory = -108;
    return {
        {"allocateHandle makes no globals", errOutOfMemory, 1, false, LayerMode::Record, kShippedModule,
         [](HostSession& s) { s.options().failAllocateHandle = true; }},
        {"the handle routine new makes no size-parameter handle", errOutOfMemory, 2, false, LayerMode::Record,
         kShippedModule, [](HostSession& s) { s.options().failNewHandle = true; }},
        {"GetFPos fails in read start", kHostBadFileRef, 2, false, LayerMode::Record, kShippedModule,
         [](HostSession& s) { s.record().fileRef = 0; }},
        {"InitializePIExpressDialogs fails", errHostInsufficient, 2, false, LayerMode::Record, kShippedModule,
         [](HostSession&) { FailDialogLibrary(true); }},
        {"get integer of the stored size fails", kHostIOError, 2, false, LayerMode::Record, kShippedModule,
         [](HostSession& s) {
             s.record().requestedColumns = 0;
             s.record().requestedRows = 0;
             s.SetStoredParameters({{"Wdth"_fcc, 640}, {"Hght"_fcc, 480}});
             s.options().getIntegerStatus = kHostIOError;
         }},
        {"put integer of the size fails", kHostIOError, 4, false, LayerMode::Record, kShippedModule,
         [](HostSession& s) { s.options().putIntegerStatus = kHostIOError; }},
        {"the row buffer cannot be allocated", kHostOutOfMemory, 2, true, LayerMode::Record, kShippedModule,
         [](HostSession& s) { s.options().bufferAllocateStatus = kHostOutOfMemory; }},
        {"the row buffer cannot be locked", errOutOfMemory, 2, true, LayerMode::Record, kShippedModule,
         [](HostSession& s) { s.options().failBufferLock = true; }},
        {"the descriptor service is not there", errCannotRead, 3, false, LayerMode::Record, kShippedModule,
         [](HostSession& s) { s.services().Withdraw(kDescriptorServiceName, kDescriptorServiceVersion); }},
        {"the list service is not there", errCannotRead, 3, false, LayerMode::Record, kShippedModule,
         [](HostSession& s) { s.services().Withdraw(kListServiceName, kListServiceVersion); }},
        {"toHandle makes no handle", errCannotRead, 3, false, LayerMode::Record, kShippedModule,
         [](HostSession& s) { s.options().failToHandle = true; }},
    };
}

// abortTest answers nonzero from its n-th call on, for every call a
// rendered open makes.
std::vector<Fault> StopsAtEveryPoint(int32_t calls) {
    std::vector<Fault> rows;
    for (int32_t n = 1; n <= calls; ++n) {
        rows.push_back({"abortTest stops at its call " + std::to_string(n), errUserCancelled, int16_t(n == 1 ? 2 : 3),
                        true, LayerMode::Record, kShippedModule,
                        [n](HostSession& s) { s.options().abortFromCall = n; }});
    }
    return rows;
}

// The descriptor services answer no reference (and store nothing) at their
// n-th call that needs memory, for every such call of a small open.
std::vector<Fault> DescriptorFailureAtEveryCall(int64_t calls) {
    std::vector<Fault> rows;
    for (int64_t n = 0; n < calls; ++n) {
        rows.push_back({"descriptor services fail at call " + std::to_string(n + 1), errCannotRead, 3, false,
                        LayerMode::Record, kShippedModule, [n](HostSession& s) {
                            s.options().descriptorStorageAllowed = n;
                            s.options().descriptorStorageFailures = 1;
                        }});
    }
    return rows;
}

// The plug-in's own AllocBlock fails at its n-th call, for every
// allocation of a small open.
std::vector<Fault> AllocationFailureAtEveryCall(int32_t calls) {
    std::vector<Fault> rows;
    for (int32_t n = 0; n < calls; ++n) {
        rows.push_back({"AllocBlock fails at call " + std::to_string(n + 1), errCannotRead, 3, false,
                        LayerMode::Record, kFailingAllocModule, [n](HostSession&) { FailAllocBlockAfter(n); }});
    }
    return rows;
}

TEST(FaultMatrix, EveryFaultAnswersItsStatusLeavesNothingAndTheNextOpenWorks) {
    const Measured layerOpen = Measure(false, LayerMode::Record);
    const Measured renderedOpen = Measure(true, LayerMode::Record);
    ASSERT_GT(layerOpen.descriptorStorageCalls, 0);
    ASSERT_GT(layerOpen.allocations, 0);
    ASSERT_GT(renderedOpen.abortTestCalls, 0);

    std::vector<Fault> rows = HostFaults();
    for (std::vector<Fault> more : {StopsAtEveryPoint(renderedOpen.abortTestCalls),
                                    DescriptorFailureAtEveryCall(layerOpen.descriptorStorageCalls),
                                    AllocationFailureAtEveryCall(layerOpen.allocations)}) {
        rows.insert(rows.end(), more.begin(), more.end());
    }
    for (const Fault& row : rows) RunRow(row);
}

}  // namespace
