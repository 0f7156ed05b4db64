// One host driving one plug-in: it loads the plug-in DLL, opens a document,
// owns the records the plug-in sees (format record, 3D-layer record, About
// record, scripting parameters, data slot) and runs selectors through
// ENTRYPOINT1, observing everything the plug-in asks of it.
//
// The host routines take no context argument, so the routine that the
// plug-in calls finds its session through HostSession::Current(), which is
// set while Call runs. One session calls into a plug-in at a time; sessions
// may follow each other in one process, and the data slot, globals and
// stored parameters are per session.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/document/document.h"
#include "platform/host/session/stage_times.h"
#include "platform/host/stores/buffer_pool.h"
#include "platform/host/stores/script_store.h"
#include "platform/host/stores/service_registry.h"
#include "protocol/format_record.h"
#include "protocol/layer3d_record.h"
#include "protocol/plugin_entry.h"
#include "protocol/script_params.h"

namespace standin {


enum class LayerMode {
    None,    // layer3D is 0 at read continue: the host takes no 3D layer
    Marker,  // layer3D keeps the marker that read start left
    Record,  // the host's 3D-layer record replaces the marker before read continue
};

struct SessionOptions {
    int32_t requestedColumns = 0;
    int32_t requestedRows = 0;
    bool renderPixels = false;
    LayerMode layer = LayerMode::Marker;
    bool wideAreas = false;  // sets wideAreaHost and wideAreaOn: areas come in area32
    int16_t playMode = 0;

    // Progress for a display: stage "read" from progressReport (of 1024),
    // stage "rows" from the committed rows (of the document's rows).
    std::function<void(const char* stage, int32_t done, int32_t total)> onProgress;
    // Runs after a successful read continue, before read finish, while a
    // lent scene descriptor is still alive.
    std::function<void(class HostSession&)> onReadContinued;

    // Test controls.
    int32_t abortFromCall = 0;                // abortTest answers nonzero from this call on (1 = first); 0 = never
    std::optional<int32_t> abortAtProgress;   // ... and once this progress value was reported
    bool failAllocateHandle = false;          // allocateHandle answers null
    bool failNewHandle = false;               // the handle routine new answers null
    bool failBufferLock = false;              // the buffer lock answers null and locks nothing
    int16_t getIntegerStatus = 0;             // get integer of the parameters answers this and reads nothing
    int16_t putIntegerStatus = 0;             // put integer of the parameters answers this and stores nothing
    // The descriptor services' failure control for each open (see
    // FailDescriptorStorageAfter); negative allowed: off.
    int64_t descriptorStorageAllowed = -1;
    int64_t descriptorStorageFailures = -1;
    bool failToHandle = false;                // toHandle makes no handle
    int16_t bufferAllocateStatus = 0;         // the buffer allocate answers this and allocates nothing
    std::vector<int16_t> commitStatuses;      // commitArea call i answers commitStatuses[i], then 0
};

struct CommitRecord {
    int16_t area16[4];
    int32_t area32[4];
    const void* pixelData;
    int16_t status;
};

struct CallRecord {
    int16_t selector;
    int16_t status;
    double milliseconds;
};

struct Observations {
    std::vector<std::pair<int32_t, int32_t>> progress;  // (done, total), in order
    int32_t abortTestCalls = 0;
    std::vector<CommitRecord> commits;
    std::vector<CallRecord> calls;
    std::vector<std::string> faults;  // the plug-in misused the host; empty when all was well
    std::vector<TimedCall> timeline;   // progress, service holds, stop tests and rows, timed
};

struct OpenOutcome {
    int16_t status = 0;
    int16_t selector = 0;  // the selector that failed; 0 when the open succeeded
};

class HostSession {
public:
    explicit HostSession(SessionOptions options = {});
    // Releases the plug-in module and what the host kept for it (globals,
    // size parameters, stored parameters, buffers, the document file).
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Loads the plug-in by full path and resolves ENTRYPOINT1; false with a
    // one-line reason.
    bool LoadPlugin(const std::wstring& path, std::string* reason);
    // Opens the document and fills fileRef and fileSpec; false with a
    // one-line reason (unreadable, or a file handle wider than 16 bits).
    bool OpenDocument(const std::wstring& path, std::string* reason);

    // One ENTRYPOINT1 call; answers the status. Selector 0 receives the
    // About record, every other the format record. After a successful
    // read start the document takes the size the plug-in set.
    int16_t Call(int16_t selector, int16_t initialStatus = 0);
    // Selectors 1, 2, 3 and 4 in order, stopping at the first failure;
    // places the layer mode before read continue. At the end, services
    // still held, descriptor references still live, misuses of the
    // descriptor services and parameter tokens still open are reported as
    // faults.
    OpenOutcome Open();

    // Thread-safe: makes abortTest answer nonzero from now on (Ctrl-C).
    void RequestAbort() { abortRequested_ = true; }

    // The parameters the host keeps between opens: replayed into the next
    // open, replaced by what the plug-in writes.
    void SetStoredParameters(const std::vector<ScriptEntry>& entries);
    std::optional<std::vector<ScriptEntry>> StoredParameters() const;

    FormatRecord& record() { return record_; }
    AboutRecord& about() { return about_; }
    Layer3DRecord& layer() { return layer_; }
    ScriptParams& scriptParams() { return scriptParams_; }
    intptr_t& dataSlot() { return dataSlot_; }
    HMODULE module() const { return module_; }
    const std::wstring& documentPath() const { return documentPath_; }
    SessionOptions& options() { return options_; }
    ServiceRegistry& services() { return services_; }
    BufferPool& buffers() { return buffers_; }
    ScriptTokens& scriptTokens() { return scriptTokens_; }
    const Document& document() const { return document_; }
    Observations& observed() { return observed_; }

    // The session whose Call is running, or null.
    static HostSession* Current();

    // What the host routines do for the plug-in (host_routines.cpp).
    uint8_t AbortTest();
    void ReportProgress(int32_t done, int32_t total);
    HostHandle AllocateHandle(int32_t size);
    HostHandle NewHandleForPlugin(int32_t size);
    int16_t CommitArea();
    int32_t AcquireService(const char* name, int32_t version, const void** service);
    int32_t ReleaseService(const char* name, int32_t version);

private:
    void Note(TimedCall::Kind kind, int32_t value = 0);

    void PlaceLayer();

    SessionOptions options_;
    FormatRecord record_{};
    AboutRecord about_{};
    Layer3DRecord layer_{};
    ScriptParams scriptParams_{};
    WindowInfo windowInfo_{};
    FileSpec fileSpec_{};
    intptr_t dataSlot_ = 0;

    Observations observed_;
    ServiceRegistry services_{observed_.faults};
    BufferPool buffers_{observed_.faults};
    ScriptTokens scriptTokens_{observed_.faults};
    Document document_;
    bool abortProgressSeen_ = false;
    std::atomic<bool> abortRequested_{false};

    std::chrono::steady_clock::time_point begun_ = std::chrono::steady_clock::now();
    HMODULE module_ = nullptr;
    EntryPointProc entry_ = nullptr;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::wstring documentPath_;
};

}  // namespace standin
