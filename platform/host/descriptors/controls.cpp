// What the host program and its tests see of the services' state.
#include <string>

#include "platform/host/descriptors/descriptor_host.h"
#include "platform/host/descriptors/host_state.h"

namespace standin {

// Descriptor and list references share this one table, so the count covers both kinds.
int64_t LiveReferenceCount() { return static_cast<int64_t>(host::TheState().references.size()); }

int64_t DescriptorFaultCount() { return host::TheState().faults; }

std::string LastDescriptorFault() { return host::TheState().lastFault; }

void ResetDescriptorServices() {
    host::State& state = host::TheState();
    state.references.clear();
    // nextReference keeps counting, so a reference of an earlier open is
    // still recognised as stale.
    state.faults = 0;
    state.lastFault.clear();
    // -1 means the control is off; FailDescriptorStorageAfter folds every negative argument to the
    // same value.
    state.storageAllowed = -1;
    state.storageFailures = -1;
    state.storageCalls = 0;
    state.toHandleFails = false;
}

// Has to run before ResetDescriptorServices, which clears both the references and the fault count
// read here. A run with neither adds no line.
void ReportDescriptorServices(std::vector<std::string>& faults) {
    const int64_t live = LiveReferenceCount();
    if (live != 0) {
        faults.push_back(std::to_string(live) +
                         " descriptor or list reference(s) still live: handed out and never disposed of");
    }
    const int64_t misuses = DescriptorFaultCount();
    if (misuses != 0) {
        faults.push_back(std::to_string(misuses) + " misuse(s) of the descriptor services, the last: " +
                         LastDescriptorFault());
    }
}

// With allowed 2 and failures 1, two storage calls pass, the third fails and later ones pass
// again. The call count restarts here, so both numbers are measured from this call and not from
// the last reset.
void FailDescriptorStorageAfter(int64_t allowed, int64_t failures) {
    host::State& state = host::TheState();
    state.storageAllowed = allowed < 0 ? -1 : allowed;
    state.storageFailures = failures < 0 ? -1 : failures;
    state.storageCalls = 0;
}

void FailDescriptorToHandle(bool fail) { host::TheState().toHandleFails = fail; }

int64_t DescriptorStorageCalls() { return host::TheState().storageCalls; }

// A bad reference goes through Fault, so a mistaken call from a test shows up in
// ReportDescriptorServices as well as giving an empty result. An empty result alone may also mean
// a descriptor without entries.
std::vector<DescriptorKey> KeysOf(DescriptorRef descriptor) {
    std::vector<DescriptorKey> keys;
    const tree::DescriptorPtr d = host::DescriptorOf(descriptor);
    if (!d) {
        host::Fault(kDescriptorBadReference, "KeysOf", host::BadReference(descriptor, "descriptor"));
        return keys;
    }
    for (const tree::Entry& entry : d->entries) keys.push_back({entry.key, tree::TypeOf(entry.value)});
    return keys;
}

std::vector<ListItemView> ItemsOf(ListRef list) {
    std::vector<ListItemView> items;
    const tree::ListPtr l = host::ListOf(list);
    if (!l) {
        host::Fault(kDescriptorBadReference, "ItemsOf", host::BadReference(list, "list"));
        return items;
    }
    // An item is an object exactly when its object pointer is set; otherwise it is a number.
    for (const tree::Item& item : l->items) items.push_back({item.object != nullptr, item.classCode});
    return items;
}

}  // namespace standin
