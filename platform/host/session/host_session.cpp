/*
 * Runs a plug-in through its selectors and answers what it asks for meanwhile. LoadPlugin supplies
 * the entry point and OpenDocument the file reference; Open then makes the four calls, each
 * through Call, which publishes the session so that the host routines can find it. During a call
 * the plug-in works on the records owned here and comes back through methods such as CommitArea,
 * which copies pixels from the format record into the document. What happens is gathered in
 * observed_, which Open does not clear, so its counts and lists run on over successive opens.
 */
#include "platform/host/session/host_session.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "platform/host/descriptors/descriptor_host.h"
#include "platform/host/document/document_file.h"
#include "platform/host/process/system_message.h"
#include "platform/host/session/host_routines.h"
#include "protocol/status.h"

namespace standin {

namespace {

// The one mutable global of the host: the host routines have no context
// argument, so this is how they find the session that is calling in.
HostSession* currentSession = nullptr;

// Sets the current session for the length of one call.
class CurrentScope {
public:
    // Keeping the previous session lets a nested Call hand back the outer one when it ends,
    // instead of leaving null.
    explicit CurrentScope(HostSession* session) : previous_(currentSession) { currentSession = session; }
    ~CurrentScope() { currentSession = previous_; }
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

private:
    HostSession* previous_;
};

// The handle that the host keeps for the plug-in, if it is one of ours.
void DisposeKept(HostHandle handle) {
    // The plug-in can write the fields these handles come from, so a null, already disposed or
    // foreign value must be passed over.
    if (IsLiveHandle(handle)) DisposeHandle(handle);
}

}  // namespace

HostSession* HostSession::Current() { return currentSession; }

HostSession::HostSession(SessionOptions options) : options_(std::move(options)) {
    // The records hold pointers to this object's own members, which is why a session must stay at
    // one address and cannot be copied.
    InstallHostRoutines(record_, about_, scriptParams_);
    about_.windowInfo = &windowInfo_;
    record_.windowInfo = &windowInfo_;
    record_.fileSpec = &fileSpec_;
    record_.scriptParams = &scriptParams_;
    record_.requestedColumns = options_.requestedColumns;
    record_.requestedRows = options_.requestedRows;
    record_.renderPixels = options_.renderPixels ? 1 : 0;
    record_.wideAreaHost = options_.wideAreas ? 1 : 0;
    record_.wideAreaOn = options_.wideAreas ? 1 : 0;
    scriptParams_.playMode = options_.playMode;
    services_.Register(kDescriptorServiceName, kDescriptorServiceVersion, &DescriptorServiceTable());
    services_.Register(kListServiceName, kListServiceVersion, &ListServiceTable());
}

HostSession::~HostSession() {
    // The module goes first, so that code it runs on unloading still finds its handles alive.
    if (module_ != nullptr) FreeLibrary(module_);
    DisposeKept(reinterpret_cast<HostHandle>(dataSlot_));
    DisposeKept(record_.parameterHandle);
    DisposeKept(scriptParams_.descriptor);
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

bool HostSession::LoadPlugin(const std::wstring& path, std::string* reason) {
    std::wstring full;
    // The altered search order used below is defined for absolute paths only, so a relative path
    // is completed first.
    if (!FullPath(path, &full, reason)) return false;
    // The plug-in's own folder first, so that PLUGIN.dll is found beside it.
    HMODULE module = LoadLibraryExW(full.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        *reason = "cannot load the plug-in: " + SystemMessage(GetLastError());
        return false;
    }
    auto entry = reinterpret_cast<EntryPointProc>(reinterpret_cast<void*>(GetProcAddress(module, kEntryPointExport)));
    if (entry == nullptr) {
        FreeLibrary(module);
        *reason = "the plug-in exports no ENTRYPOINT1";
        return false;
    }
    // The earlier plug-in is let go only once the new one has its entry point; a failed load
    // leaves the earlier one usable.
    if (module_ != nullptr) FreeLibrary(module_);
    module_ = module;
    entry_ = entry;
    return true;
}

bool HostSession::OpenDocument(const std::wstring& path, std::string* reason) {
    std::wstring full;
    if (!FullPath(path, &full, reason)) return false;
    HANDLE file = OpenDocumentFile(full, reason);
    if (file == INVALID_HANDLE_VALUE) return false;
    // fileRef is 16 bits wide: a handle value beyond that cannot be passed.
    if (reinterpret_cast<uintptr_t>(file) > 0xFFFF) {
        // The session has not taken the file over yet, so it is closed here, and any document
        // opened before stays in place.
        CloseHandle(file);
        *reason = "its file handle does not fit the 16-bit file reference";
        return false;
    }
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = file;
    documentPath_ = full;
    // This points into documentPath_, so it must be set again whenever that string changes.
    fileSpec_.path = documentPath_.c_str();
    // The reference is the handle value itself, for example 0x1A4 becomes 420. The session still
    // owns the file and closes it on the next open or at destruction.
    record_.fileRef = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(file));
    return true;
}

int16_t HostSession::Call(int16_t selector, int16_t initialStatus) {
    // A plug-in that never writes its status gets the initial one reported back.
    int16_t status = initialStatus;
    if (entry_ == nullptr) {
        observed_.faults.push_back("call of selector " + std::to_string(selector) + " with no plug-in loaded");
        return hostBadParameter;
    }
    void* record = selector == kSelectorAbout ? static_cast<void*>(&about_) : static_cast<void*>(&record_);
    const auto start = std::chrono::steady_clock::now();
    {
        // The inner block ends the scope right after the entry point returns, so the bookkeeping
        // below runs without this session being current.
        CurrentScope scope(this);
        entry_(selector, record, &dataSlot_, &status);
    }
    Note(TimedCall::Returned);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    observed_.calls.push_back({selector, status, took.count()});
    if (selector == kSelectorReadStart && status == 0) {
        // A size the host cannot hold leaves no document; commits into it then fail.
        const int32_t columns = record_.imageColumns32 > 0 ? record_.imageColumns32 : record_.imageColumns;
        // The 32-bit size wins when positive, otherwise the older field counts: imageRows32 of 0
        // with imageRows of 600 gives 600 rows.
        const int32_t rows = record_.imageRows32 > 0 ? record_.imageRows32 : record_.imageRows;
        SizeDocument(document_, columns, rows);
    }
    return status;
}

void HostSession::PlaceLayer() {
    switch (options_.layer) {
        case LayerMode::None: record_.layer3D = 0; break;
        case LayerMode::Marker: break;
        case LayerMode::Record:
            // A fresh record drops whatever an earlier open left in it. Its address travels as an
            // integer, and the record lives as long as the session.
            layer_ = Layer3DRecord{};
            record_.layer3D = reinterpret_cast<uintptr_t>(&layer_);
            break;
    }
}

// Descriptor services are reset before the failure controls are set, so every open starts from its
// own settings. A nonzero status ends the sequence at once: if read start fails, neither read
// continue nor read finish is called.
OpenOutcome HostSession::Open() {
    OpenOutcome outcome;
    ResetDescriptorServices();
    if (options_.descriptorStorageAllowed >= 0) {
        FailDescriptorStorageAfter(options_.descriptorStorageAllowed, options_.descriptorStorageFailures);
    }
    FailDescriptorToHandle(options_.failToHandle);
    for (const Selector selector : {kSelectorPrepare, kSelectorReadStart, kSelectorReadContinue, kSelectorReadFinish}) {
        // Read start may leave a marker in layer3D, so the layer can be placed only after it and
        // just before read continue.
        if (selector == kSelectorReadContinue) PlaceLayer();
        const int16_t status = Call(selector);
        if (status != 0) {
            outcome = {status, selector};
            break;
        }
        if (selector == kSelectorReadContinue && options_.onReadContinued) options_.onReadContinued(*this);
    }
    // These reports run after a failed open too, since anything still held then is also a fault.
    services_.ReportHeld();
    ReportDescriptorServices(observed_.faults);
    scriptTokens_.ReportOpen();
    return outcome;
}

void HostSession::SetStoredParameters(const std::vector<ScriptEntry>& entries) {
    // The old descriptor is disposed of first, because the field is its only owner here.
    DisposeKept(scriptParams_.descriptor);
    scriptParams_.descriptor = MakeScriptDescriptor(entries);
}

std::optional<std::vector<ScriptEntry>> HostSession::StoredParameters() const {
    return ReadScriptDescriptor(scriptParams_.descriptor);
}

// Times are milliseconds since the session was constructed, not since the current open.
void HostSession::Note(TimedCall::Kind kind, int32_t value) {
    const std::chrono::duration<double, std::milli> since = std::chrono::steady_clock::now() - begun_;
    observed_.timeline.push_back({kind, value, since.count()});
}

int32_t HostSession::AcquireService(const char* name, int32_t version, const void** service) {
    // Noted before the request is answered, so refused requests appear in the timeline too.
    Note(TimedCall::Acquire);
    return services_.Acquire(name, version, service);
}

int32_t HostSession::ReleaseService(const char* name, int32_t version) {
    Note(TimedCall::Release);
    return services_.Release(name, version);
}

uint8_t HostSession::AbortTest() {
    Note(TimedCall::AbortTest);
    ++observed_.abortTestCalls;
    // With abortFromCall at 3, calls 1 and 2 answer 0 and every later one answers 1. The count
    // goes on over successive opens.
    const bool fromCall = options_.abortFromCall > 0 && observed_.abortTestCalls >= options_.abortFromCall;
    return (abortRequested_ || fromCall || abortProgressSeen_) ? 1 : 0;
}

void HostSession::ReportProgress(int32_t done, int32_t total) {
    Note(TimedCall::Progress, done);
    observed_.progress.emplace_back(done, total);
    // Only an exact match sets the flag, so a value the plug-in skips never triggers it. Once set
    // it stays set, and the next AbortTest answers 1.
    if (options_.abortAtProgress && *options_.abortAtProgress == done) abortProgressSeen_ = true;
    if (options_.onProgress) options_.onProgress("read", done, total);
}

HostHandle HostSession::AllocateHandle(int32_t size) { return options_.failAllocateHandle ? nullptr : NewHandle(size); }

HostHandle HostSession::NewHandleForPlugin(int32_t size) { return options_.failNewHandle ? nullptr : NewHandle(size); }

int16_t HostSession::CommitArea() {
    Note(TimedCall::Commit);
    CommitRecord commit{};
    // The areas are copied because the plug-in may reuse the record's fields for its next commit.
    // For the pixels only the pointer is kept, which must not be followed later.
    std::copy(std::begin(record_.area16), std::end(record_.area16), commit.area16);
    std::copy(std::begin(record_.area32), std::end(record_.area32), commit.area32);
    commit.pixelData = record_.pixelData;
    const std::size_t index = observed_.commits.size();
    // With commitStatuses of {0, 5}, the first commit goes ahead, the second answers 5 and the
    // third goes ahead again.
    commit.status = index < options_.commitStatuses.size() ? options_.commitStatuses[index] : int16_t{0};

    // A forced failure skips assembly, so the document keeps its pixels and no row progress is
    // shown.
    if (commit.status == 0) {
        // Both flags are read at each commit; if either is 0, the 16-bit area is used.
        const bool wide = record_.wideAreaHost != 0 && record_.wideAreaOn != 0;
        const Area area = wide ? Area{commit.area32[0], commit.area32[1], commit.area32[2], commit.area32[3]}
                               : Area{commit.area16[0], commit.area16[1], commit.area16[2], commit.area16[3]};
        std::string reason;
        if (AssembleArea(document_, record_, area, &reason)) {
            if (options_.onProgress) options_.onProgress("rows", area.bottom, document_.rows);
        } else {
            observed_.faults.push_back(reason);
            commit.status = hostBadParameter;
        }
    }
    // Recorded last, so that the entry holds the final status, including a failure found during
    // assembly.
    observed_.commits.push_back(commit);
    return commit.status;
}

}  // namespace standin
