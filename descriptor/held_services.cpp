/*
 * Fills the empty slots of a caller's pointer pair from the host, and on release gives back and
 * nulls whichever slots are set. The pair is held by reference, so it must outlive the holder. A
 * slot that was already set is not acquired again but is released all the same.
 */
#include "descriptor/held_services.h"

#include <cstdint>

#include "protocol/basic_services.h"
#include "protocol/record_view.h"

namespace {

// The service table, or null when the host has none by that name and version.
template <class Service>
const Service* AcquireService(void* lookup, const char* name, int32_t version) {
    if (lookup == nullptr) return nullptr;
    const AcquireServiceProc acquire = RecordView(lookup).Get<basic_services::acquire>();
    // Starts null, so that a lookup without an acquire routine reads as a missing service.
    const void* service = nullptr;
    if (acquire != nullptr) acquire(name, version, &service);
    return static_cast<const Service*>(service);
}

void ReleaseService(void* lookup, const char* name, int32_t version) {
    if (lookup == nullptr) return;
    if (const ReleaseServiceProc release = RecordView(lookup).Get<basic_services::release>()) release(name, version);
}

}  // namespace

HeldServices::HeldServices(void* lookup, HeldServicePointers& held) : lookup_(lookup), held_(held) {
    if (held_.descriptorService == nullptr) {
        held_.descriptorService = AcquireService<DescriptorService>(lookup, kDescriptorServiceName, kDescriptorServiceVersion);
    }
    if (held_.listService == nullptr) {
        held_.listService = AcquireService<ListService>(lookup, kListServiceName, kListServiceVersion);
    }
}

void HeldServices::Release() {
    if (held_.descriptorService != nullptr) {
        ReleaseService(lookup_, kDescriptorServiceName, kDescriptorServiceVersion);
        // Nulled so that the destructor, running after an explicit Release, does not give the
        // service back twice.
        held_.descriptorService = nullptr;
    }
    if (held_.listService != nullptr) {
        ReleaseService(lookup_, kListServiceName, kListServiceVersion);
        held_.listService = nullptr;
    }
}
