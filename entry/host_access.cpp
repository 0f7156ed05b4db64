/*
 * Lets the read sequence call the host without testing which routines it supplied. Single routines
 * come straight from the format record, buffer and handle routines through their service tables,
 * and each is looked up anew on every call.
 */
#include "entry/host_access.h"

namespace fr = format_record;

bool HostAccess::StopRequested() const {
    const AbortTestProc abortTest = record_.Get<fr::abortTest>();
    return abortTest != nullptr && abortTest() != 0;
}

void HostAccess::Progress(int32_t done) const {
    if (const ProgressReportProc report = record_.Get<fr::progressReport>()) report(done, kProgressScale);
}

int16_t HostAccess::CommitArea() const {
    const CommitAreaProc commit = record_.Get<fr::commitArea>();
    // Unlike a missing progress or abort routine, a missing commit is an error, since no area
    // could be delivered.
    return commit == nullptr ? errBadParameters : commit();
}

int16_t HostAccess::AllocateBuffer(int32_t size, BufferId* id) const {
    const auto allocate = Routine<buffer_services::allocate>(record_.Get<fr::bufferServices>());
    // Without an allocator `id` is left unwritten, so the caller has to check the status before
    // using it.
    return allocate == nullptr ? errOutOfMemory : allocate(size, id);
}

uint8_t* HostAccess::LockBuffer(BufferId id) const {
    const auto lock = Routine<buffer_services::lock>(record_.Get<fr::bufferServices>());
    return lock == nullptr ? nullptr : static_cast<uint8_t*>(lock(id, 1));
}

void HostAccess::UnlockBuffer(BufferId id) const {
    if (const auto unlock = Routine<buffer_services::unlock>(record_.Get<fr::bufferServices>())) unlock(id);
}

void HostAccess::FreeBuffer(BufferId id) const {
    if (const auto release = Routine<buffer_services::free>(record_.Get<fr::bufferServices>())) release(id);
}

HostHandle HostAccess::NewHandle(int32_t size) const {
    const auto make = Routine<handle_services::newHandle>(record_.Get<fr::handleServices>());
    return make == nullptr ? nullptr : make(size);
}

void HostAccess::DisposeHandle(HostHandle handle) const {
    // Owners may pass a handle that was never filled in, as DescriptorOwner does when a read stops
    // early.
    if (handle == nullptr) return;
    if (const auto dispose = Routine<handle_services::dispose>(record_.Get<fr::handleServices>())) dispose(handle);
}
