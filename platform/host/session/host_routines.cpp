/*
 * Gives the plug-in C-callable routines that carry no context argument and turns each call into
 * work on the session whose Call is running. Apart from the making and disposing of handles, the
 * routines go through Answer, which looks the session up afresh every time and hands it to a small
 * lambda. The service and parameter tables are constants without session state, so one set serves
 * successive sessions. InstallHostRoutines writes their addresses into a session's records, which
 * has to happen before the plug-in is first called.
 */
#include "platform/host/session/host_routines.h"

#include <utility>

#include "platform/host/session/host_session.h"
#include "protocol/status.h"

namespace standin {

namespace {

// What `action` answers for the current session, or `fallback` without one.
template <class Fallback, class Action>
auto Answer(Fallback fallback, Action action) -> decltype(action(std::declval<HostSession&>())) {
    using Result = decltype(action(std::declval<HostSession&>()));
    HostSession* session = HostSession::Current();
    // The cast gives the fallback the action's own return type. For a void action it becomes a
    // cast to void, which discards the 0 passed by routines that answer nothing.
    if (session == nullptr) return static_cast<Result>(fallback);
    return action(*session);
}

// The fallback is 1, so a plug-in that asks with no session running is told to stop.
uint8_t HOSTCALL AbortTest() {
    return Answer(1, [&](HostSession& session) { return session.AbortTest(); });
}

void HOSTCALL ProgressReport(int32_t done, int32_t total) {
    Answer(0, [&](HostSession& session) { session.ReportProgress(done, total); });
}

HostHandle HOSTCALL AllocateHandle(int32_t size) {
    return Answer(nullptr, [&](HostSession& session) { return session.AllocateHandle(size); });
}

int16_t HOSTCALL CommitArea() {
    return Answer(hostBadParameter, [&](HostSession& session) { return session.CommitArea(); });
}

int16_t HOSTCALL BufferAllocate(int32_t size, BufferId* id) {
    return Answer(hostBadParameter, [&](HostSession& session) {
        // The forced status is passed down to the pool, unlike the integer routines below, which
        // test theirs here.
        return session.buffers().Allocate(size, id, session.options().bufferAllocateStatus);
    });
}

void* HOSTCALL BufferLock(BufferId id, uint8_t) {
    return Answer(nullptr, [&](HostSession& session) {
        // The forced failure returns before the pool is touched, so no lock is counted for it. The
        // routine's second argument is ignored.
        return session.options().failBufferLock ? nullptr : session.buffers().Lock(id);
    });
}

void HOSTCALL BufferUnlock(BufferId id) {
    Answer(0, [&](HostSession& session) { session.buffers().Unlock(id); });
}

void HOSTCALL BufferFree(BufferId id) {
    Answer(0, [&](HostSession& session) { session.buffers().Free(id); });
}

// Outside a call (the host's own use) the handle is always made.
HostHandle HOSTCALL HandleNew(int32_t size) {
    // Only the session path can answer null on request, through failNewHandle.
    HostSession* session = HostSession::Current();
    return session != nullptr ? session->NewHandleForPlugin(size) : NewHandle(size);
}

// Needs no session, so handles can also be released after a Call has ended.
void HOSTCALL HandleDispose(HostHandle handle) { DisposeHandle(handle); }

int32_t HOSTCALL ServiceAcquire(const char* name, int32_t version, const void** service) {
    return Answer(hostBadParameter, [&](HostSession& session) { return session.AcquireService(name, version, service); });
}

int32_t HOSTCALL ServiceRelease(const char* name, int32_t version) {
    return Answer(hostBadParameter, [&](HostSession& session) { return session.ReleaseService(name, version); });
}

void* HOSTCALL ParamsOpenRead(HostHandle descriptor) {
    return Answer(nullptr, [&](HostSession& session) { return session.scriptTokens().OpenRead(descriptor); });
}

int16_t HOSTCALL ParamsCloseRead(void* token) {
    return Answer(hostBadParameter, [&](HostSession& session) { return session.scriptTokens().CloseRead(token); });
}

uint8_t HOSTCALL ParamsNextKey(void* token, uint32_t* key, void*, void*) {
    return Answer(0, [&](HostSession& session) { return session.scriptTokens().NextKey(token, key); });
}

int16_t HOSTCALL ParamsGetInteger(void* token, int32_t* value) {
    return Answer(hostBadParameter, [&](HostSession& session) {
        // A nonzero forced status is answered before the token is looked at, so value stays as the
        // caller left it.
        const int16_t fail = session.options().getIntegerStatus;
        return fail != 0 ? fail : session.scriptTokens().GetInteger(token, value);
    });
}

void* HOSTCALL ParamsOpenWrite() {
    return Answer(nullptr, [&](HostSession& session) { return session.scriptTokens().OpenWrite(); });
}

int16_t HOSTCALL ParamsCloseWrite(void* token, HostHandle* descriptor) {
    return Answer(hostBadParameter, [&](HostSession& session) { return session.scriptTokens().CloseWrite(token, descriptor); });
}

int16_t HOSTCALL ParamsPutInteger(void* token, uint32_t key, int32_t value) {
    return Answer(hostBadParameter, [&](HostSession& session) {
        // As with reading, a forced status leaves the token's entries unchanged.
        const int16_t fail = session.options().putIntegerStatus;
        return fail != 0 ? fail : session.scriptTokens().PutInteger(token, key, value);
    });
}

const BufferServices kBufferServices{{}, BufferAllocate, BufferLock, BufferUnlock, BufferFree};
const HandleServices kHandleServices{{}, HandleNew, HandleDispose};
const BasicServices kBasicServices{ServiceAcquire, ServiceRelease};
// The third slot of this table and of the write table is null: a caller has no routine to call
// there.
const ReadRoutines kReadRoutines{ParamsOpenRead, ParamsCloseRead, nullptr, ParamsNextKey, ParamsGetInteger};
const WriteRoutines kWriteRoutines{ParamsOpenWrite, ParamsCloseWrite, nullptr, ParamsPutInteger};

}  // namespace

// Both the format record and the About record get the basic services, so the plug-in can reach
// them whichever record a selector receives.
void InstallHostRoutines(FormatRecord& record, AboutRecord& about, ScriptParams& params) {
    record.abortTest = AbortTest;
    record.progressReport = ProgressReport;
    record.allocateHandle = AllocateHandle;
    record.commitArea = CommitArea;
    record.bufferServices = &kBufferServices;
    record.handleServices = &kHandleServices;
    record.basicServices = &kBasicServices;
    about.basicServices = &kBasicServices;
    params.readRoutines = &kReadRoutines;
    params.writeRoutines = &kWriteRoutines;
}

}  // namespace standin
