// Every fault that the host, its support library, the runtime or the
// plug-in's own memory can produce during an open, one row each, through the
// stand-in host over the shipped module (and, for the plug-in's own
// allocations, over the shipped module built with the tests' failing
// AllocBlock). For every row: the status the read sequence answers and the
// selector that answers it; nothing left behind that the host counts
// (handles beyond the ones the host keeps for the plug-in, buffers,
// services, descriptor references, parameter tokens, dialog-library
// openings, runtime instances, a loaded runtime); no rt3d.dll loaded from
// anywhere but required\ beside the host; and the next open in the same
// process, on the same loaded module, works.
//
// The host runs from a folder of its own (fault_app): required\ holds the
// recording runtime, one_export\ a runtime with one export, and a decoy
// rt3d.dll lies beside the host, beside the plug-in, in the document's folder
// and in the current directory; a decoy that is loaded leaves a mark.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/descriptors/descriptor_host.h"
#include "platform/host/session/host_session.h"
#include "platform/host/stores/handles.h"
#include "protocol/four_char_code.h"
#include "protocol/status.h"
#include "tests/render/recording_runtime.h"

namespace {

using standin::HostSession;
using standin::LayerMode;
using standin::SessionOptions;

namespace fs = std::filesystem;

constexpr wchar_t kShippedModule[] = L"objformat.dll";
constexpr wchar_t kFailingAllocModule[] = L"objformat_failing_alloc.dll";

fs::path AppFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(std::wstring(path, length)).parent_path();
}

// Where the runtime may come from, and the places a rogue one lies in wait.
// The plug-in modules and the document are copies in a folder of this run's
// own, each beside a decoy; the current directory is another such folder.
class Installation {
public:
    // Fails the test, saying why, when the folders cannot be made.
    Installation() {
        try {
            Install();
        } catch (const fs::filesystem_error& error) {
            ADD_FAILURE() << "cannot set the installation up: " << error.what();
        }
    }
    void Install() {
        app = AppFolder();
        work = fs::temp_directory_path() / ("objfmt_faults_" + std::to_string(GetCurrentProcessId()) + "_" +
                                            std::to_string(GetTickCount64()));
        // A run that ended early may have left the runtime's folder aside.
        if (fs::exists(app / "required.aside")) {
            fs::remove_all(app / "required");
            fs::rename(app / "required.aside", app / "required");
        }
        // The decoy's mark of an earlier run's failure is not this run's.
        fs::remove(app / "rt3d.dll.loaded");
        const fs::path modules = OBJFMT_MODULES_DIR;
        for (const char* folder : {"plugin", "document", "cwd"}) {
            fs::create_directories(work / folder);
            fs::copy_file(app / "rt3d.dll", work / folder / "rt3d.dll");
        }
        for (const wchar_t* module : {kShippedModule, kFailingAllocModule, L"PLUGIN.dll"}) {
            fs::copy_file(modules / module, work / "plugin" / module);
        }
        for (const char* file : {"small.obj", "small.mtl"}) {
            fs::copy_file(fs::path(OBJFMT_FIXTURES_DIR) / file, work / "document" / file);
        }
        // The host keeps the plug-in loaded between opens, as an application
        // does; every load of a statically linked module also costs the
        // process a thread-local slot that its unloading does not return.
        for (const wchar_t* module : {kShippedModule, kFailingAllocModule}) {
            kept.push_back(LoadLibraryExW(Module(module).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
        }
        wchar_t saved[MAX_PATH];
        savedDirectory.assign(saved, GetCurrentDirectoryW(MAX_PATH, saved));
        SetCurrentDirectoryW((work / "cwd").c_str());
    }
    ~Installation() {
        for (const HMODULE module : kept) {
            if (module != nullptr) FreeLibrary(module);
        }
        SetCurrentDirectoryW(savedDirectory.c_str());
        std::error_code ignored;
        fs::remove_all(work, ignored);
    }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    std::wstring Module(const wchar_t* name) const { return (work / "plugin" / name).wstring(); }
    std::wstring Document() const { return (work / "document" / "small.obj").wstring(); }
    fs::path Runtime() const { return app / "required" / "rt3d.dll"; }

    // The decoys that were loaded.
    std::vector<fs::path> LoadedDecoys() const {
        std::vector<fs::path> loaded;
        for (const fs::path& decoy : {app / "rt3d.dll", work / "plugin" / "rt3d.dll", work / "document" / "rt3d.dll",
                                      work / "cwd" / "rt3d.dll"}) {
            if (fs::exists(decoy.wstring() + L".loaded")) loaded.push_back(decoy);
        }
        return loaded;
    }

    // Takes the runtime out of required\, or puts the one with a single
    // export there instead; Restore puts it back.
    void RemoveRuntime() { fs::rename(app / "required", app / "required.aside"); }
    void PlaceOneExportRuntime() {
        RemoveRuntime();
        fs::rename(app / "one_export", app / "required");
    }
    void Restore() {
        if (!fs::exists(app / "required.aside")) return;
        if (fs::exists(app / "required" / "rt3d.dll") && !fs::exists(app / "one_export")) {
            fs::rename(app / "required", app / "one_export");
        }
        fs::remove(app / "required");
        fs::rename(app / "required.aside", app / "required");
    }

    fs::path app, work;
    std::wstring savedDirectory;
    std::vector<HMODULE> kept;
};

Installation* installed = nullptr;

// The recording runtime held by the test for the length of one open, so
// that its answers can be set before the plug-in loads it and its count of
// live instances read after the plug-in has let it go.
class HeldRuntime {
public:
    explicit HeldRuntime(const fs::path& runtime) {
        module_ = LoadLibraryExW(runtime.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        const auto stateOf = module_ == nullptr ? nullptr
                                                : reinterpret_cast<RecordingState*(HOSTCALL*)()>(reinterpret_cast<void*>(
                                                      GetProcAddress(module_, "RecordingRuntimeState")));
        state_ = stateOf == nullptr ? nullptr : stateOf();
    }
    ~HeldRuntime() {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    HeldRuntime(const HeldRuntime&) = delete;
    HeldRuntime& operator=(const HeldRuntime&) = delete;

    RecordingState* state() const { return state_; }

private:
    HMODULE module_ = nullptr;
    RecordingState* state_ = nullptr;
};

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

enum class RuntimePlace { Recording, Missing, OneExport };

struct Fault {
    std::string name;
    // The status the open answers and the selector that answers it (0 and 0:
    // the open succeeds).
    int16_t status;
    int16_t selector;
    bool pixels = false;
    LayerMode layer = LayerMode::Record;
    const wchar_t* module = kShippedModule;
    // Sets the fault up once the module is loaded and the document open;
    // the runtime's state is there when the place is Recording.
    std::function<void(HostSession&, RecordingState&)> arm = [](HostSession&, RecordingState&) {};
    RuntimePlace runtime = RuntimePlace::Recording;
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
    for (const fs::path& decoy : installed->LoadedDecoys()) ADD_FAILURE() << "a rogue runtime was loaded: " << decoy;
}

// After the plug-in has let the runtime go: nothing of it is loaded.
void ExpectNoRuntimeLoaded() { EXPECT_EQ(GetModuleHandleW(L"rt3d.dll"), nullptr) << "the runtime stayed loaded"; }

// Takes every fault away again, as a host that recovered would; after a
// rendered open the next one wants rendered rows too, without a 3D layer.
void Heal(HostSession& session, std::uint16_t fileRef, bool pixels) {
    session.options() = Healthy(pixels, pixels ? LayerMode::Marker : LayerMode::Record);
    session.record().requestedColumns = 64;
    session.record().requestedRows = 48;
    session.record().renderPixels = pixels ? 1 : 0;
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
    if (!loaded.session->LoadPlugin(installed->Module(module), &reason) ||
        !loaded.session->OpenDocument(installed->Document(), &reason)) {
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
        {
            if (row.runtime == RuntimePlace::Missing) installed->RemoveRuntime();
            if (row.runtime == RuntimePlace::OneExport) installed->PlaceOneExportRuntime();
            std::unique_ptr<HeldRuntime> runtime;
            RecordingState unheld{};
            if (row.runtime == RuntimePlace::Recording) {
                runtime = std::make_unique<HeldRuntime>(installed->Runtime());
                ASSERT_NE(runtime->state(), nullptr) << "the recording runtime cannot be held";
            }
            RecordingState& state = runtime != nullptr ? *runtime->state() : unheld;
            row.arm(session, state);
            const standin::OpenOutcome outcome = session.Open();
            EXPECT_EQ(outcome.status, row.status);
            EXPECT_EQ(outcome.selector, row.selector);
            EXPECT_EQ(state.instancesLive, 0) << "runtime instances not retired";
            ExpectNothingLeft(session, handlesBefore, handleFaultsBefore);
        }
        installed->Restore();
        ExpectNoRuntimeLoaded();

        Heal(session, fileRef, row.pixels);
        session.observed().faults.clear();
        const std::size_t commitsBefore = session.observed().commits.size();
        const standin::OpenOutcome next = session.Open();
        EXPECT_EQ(next.status, 0) << "the next open, selector " << next.selector;
        EXPECT_EQ(session.observed().commits.size() - commitsBefore, row.pixels ? 1024u : 0u)
            << "the next open delivered the wrong rows";
        ExpectNothingLeft(session, handlesBefore, handleFaultsBefore);
        ExpectNoRuntimeLoaded();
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
    constexpr auto kRecord = LayerMode::Record;
    constexpr auto kMarker = LayerMode::Marker;
    constexpr auto kShipped = kShippedModule;
    using S = HostSession;
    using R = RecordingState;
    // commitArea answers the host's status for row `failing` of a rendered
    // 1024-row document, and 0 for the others.
    const auto failRow = [](std::size_t failing) {
        return [failing](S& s, R&) {
            s.options().commitStatuses.assign(failing + 1, 0);
            s.options().commitStatuses.back() = kHostIOError;
        };
    };
    return {
        {"allocateHandle makes no globals", errOutOfMemory, 1, false, kRecord, kShipped,
         [](S& s, R&) { s.options().failAllocateHandle = true; }},
        {"the handle routine new makes no size-parameter handle", errOutOfMemory, 2, false, kRecord, kShipped,
         [](S& s, R&) { s.options().failNewHandle = true; }},
        {"GetFPos fails in read start", kHostBadFileRef, 2, false, kRecord, kShipped,
         [](S& s, R&) { s.record().fileRef = 0; }},
        {"InitializePIExpressDialogs fails", errHostInsufficient, 2, false, kRecord, kShipped,
         [](S&, R&) { FailDialogLibrary(true); }},
        {"get integer of the stored size fails", kHostIOError, 2, false, kRecord, kShipped,
         [](S& s, R&) {
             s.record().requestedColumns = 0;
             s.record().requestedRows = 0;
             s.SetStoredParameters({{"Wdth"_fcc, 640}, {"Hght"_fcc, 480}});
             s.options().getIntegerStatus = kHostIOError;
         }},
        {"put integer of the size fails", kHostIOError, 4, false, kRecord, kShipped,
         [](S& s, R&) { s.options().putIntegerStatus = kHostIOError; }},
        {"the row buffer cannot be allocated", kHostOutOfMemory, 2, true, kRecord, kShipped,
         [](S& s, R&) { s.options().bufferAllocateStatus = kHostOutOfMemory; }},
        {"the row buffer cannot be locked", errOutOfMemory, 2, true, kRecord, kShipped,
         [](S& s, R&) { s.options().failBufferLock = true; }},
        {"the descriptor service is not there", errCannotRead, 3, false, kRecord, kShipped,
         [](S& s, R&) { s.services().Withdraw(kDescriptorServiceName, kDescriptorServiceVersion); }},
        {"the list service is not there", errCannotRead, 3, false, kRecord, kShipped,
         [](S& s, R&) { s.services().Withdraw(kListServiceName, kListServiceVersion); }},
        {"the descriptor service is not there for the renderer", errCannotRead, 3, true, kMarker, kShipped,
         [](S& s, R&) {
             // Refused from the last progress of read continue on: the
             // writer has it, the renderer cannot get it.
             s.options().onProgress = [&s](const char*, int32_t done, int32_t) {
                 if (done == 512) s.services().Withdraw(kDescriptorServiceName, kDescriptorServiceVersion);
             };
         }},
        {"toHandle makes no handle", errCannotRead, 3, false, kRecord, kShipped,
         [](S& s, R&) { s.options().failToHandle = true; }},
        {"commitArea fails on a middle row", 0, 0, true, kRecord, kShipped, failRow(500)},
        {"commitArea fails on the last row", kHostIOError, 3, true, kRecord, kShipped, failRow(1023)},
        {"the runtime is missing", 0, 0, true, kMarker, kShipped, [](S&, R&) {}, RuntimePlace::Missing},
        {"the runtime has one export only", 0, 0, true, kMarker, kShipped, [](S&, R&) {}, RuntimePlace::OneExport},
        {"V4CCreateInstanceRT makes no instance", 0, 0, true, kMarker, kShipped,
         [](S&, R& r) { r.createsInstances = 0; }},
        {"Initialise answers 0", 0, 0, true, kMarker, kShipped, [](S&, R& r) { r.initialiseAnswer = 0; }},
        {"SetViewport answers 0", 0, 0, true, kMarker, kShipped, [](S&, R& r) { r.viewportAnswer = 0; }},
        {"ReadScene answers 0", 0, 0, true, kRecord, kShipped, [](S&, R& r) { r.readSceneAnswer = 0; }},
        {"the file the runtime opens is missing", 0, 0, true, kMarker, kShipped,
         [](S& s, R& r) {
             // The runtime asks while it renders, when the first row comes.
             s.options().onProgress = [&r](const char* stage, int32_t done, int32_t) {
                 if (std::string(stage) != "rows" || done != 1) return;
                 ASSERT_NE(r.opener, nullptr) << "the runtime was given no file opener";
                 EXPECT_EQ(r.opener(u"Z:\\no such folder\\crate.png", r.openerContext), nullptr);
                 EXPECT_EQ(r.opener(u"", r.openerContext), nullptr);
             };
         }},
    };
}

// abortTest answers nonzero from its n-th call on, for every call a
// rendered open makes.
std::vector<Fault> StopsAtEveryPoint(int32_t calls) {
    std::vector<Fault> rows;
    for (int32_t n = 1; n <= calls; ++n) {
        rows.push_back({"abortTest stops at its call " + std::to_string(n), errUserCancelled, int16_t(n == 1 ? 2 : 3),
                        true, LayerMode::Record, kShippedModule,
                        [n](HostSession& s, RecordingState&) { s.options().abortFromCall = n; }});
    }
    return rows;
}

// The descriptor services answer no reference (and store nothing) at their
// n-th call that needs memory, for every such call of a small rendered open:
// the writer's in an open as a 3D layer, and the renderer's reading the
// descriptor back in one that renders.
std::vector<Fault> DescriptorFailureAtEveryCall(const Measured& layer, const Measured& rendered) {
    std::vector<Fault> rows;
    for (int64_t n = 0; n < rendered.descriptorStorageCalls; ++n) {
        const bool pixels = n >= layer.descriptorStorageCalls;
        rows.push_back({"descriptor services fail at call " + std::to_string(n + 1), errCannotRead, 3, pixels,
                        LayerMode::Record, kShippedModule, [n](HostSession& s, RecordingState&) {
                            s.options().descriptorStorageAllowed = n;
                            s.options().descriptorStorageFailures = 1;
                        }});
    }
    return rows;
}

// The plug-in's own AllocBlock fails at its n-th call, for every
// allocation of a small rendered open (the reader's and the writer's in an
// open as a 3D layer, the renderer's in one that renders).
std::vector<Fault> AllocationFailureAtEveryCall(const Measured& layer, const Measured& rendered) {
    std::vector<Fault> rows;
    for (int32_t n = 0; n < rendered.allocations; ++n) {
        const bool pixels = n >= layer.allocations;
        rows.push_back({"AllocBlock fails at call " + std::to_string(n + 1), errCannotRead, 3, pixels, LayerMode::Record,
                        kFailingAllocModule, [n](HostSession&, RecordingState&) { FailAllocBlockAfter(n); }});
    }
    return rows;
}

TEST(FaultMatrix, EveryFaultAnswersItsStatusLeavesNothingAndTheNextOpenWorks) {
    Installation installation;
    installed = &installation;
    const Measured layerOpen = Measure(false, LayerMode::Record);
    const Measured renderedOpen = Measure(true, LayerMode::Record);
    ASSERT_GT(layerOpen.descriptorStorageCalls, 0);
    ASSERT_GT(layerOpen.allocations, 0);
    // Reading the descriptor back for the renderer calls both again.
    ASSERT_GT(renderedOpen.descriptorStorageCalls, layerOpen.descriptorStorageCalls);
    ASSERT_GT(renderedOpen.allocations, layerOpen.allocations);
    ASSERT_GT(renderedOpen.abortTestCalls, 0);

    std::vector<Fault> rows = HostFaults();
    for (std::vector<Fault> more : {StopsAtEveryPoint(renderedOpen.abortTestCalls),
                                    DescriptorFailureAtEveryCall(layerOpen, renderedOpen),
                                    AllocationFailureAtEveryCall(layerOpen, renderedOpen)}) {
        rows.insert(rows.end(), more.begin(), more.end());
    }
    for (const Fault& row : rows) RunRow(row);
    installed = nullptr;
}

}  // namespace
