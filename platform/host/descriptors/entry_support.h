// What the entries of both tables share: a boundary that no exception
// crosses, the unnamed entries, and the stores that mark a node incomplete
// when they fail.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "platform/host/descriptors/descriptor_host.h"
#include "platform/host/descriptors/host_state.h"

namespace standin::host {

// The entries are C routines: everything that escapes the body (only a
// failed allocation can) becomes a status.
template <class Body>
ServiceStatus Guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return kDescriptorOutOfMemory;
    }
}

// A store into `node` that runs `store` under the failure control; a store
// that cannot be made leaves the node incomplete.
template <class Store>
ServiceStatus StoreInto(tree::Node& node, Store&& store) {
    if (!StorageAllowed()) {
        node.incomplete = true;
        return kDescriptorOutOfMemory;
    }
    try {
        store();
        return kDescriptorOk;
    } catch (...) {
        node.incomplete = true;
        return kDescriptorOutOfMemory;
    }
}

// A store refused for a reason that is the caller's fault.
inline ServiceStatus RefusedStore(tree::Node& node, ServiceStatus status, const char* entry,
                                  const std::string& what) {
    node.incomplete = true;
    return Fault(status, entry, what);
}

template <const char* Service, int Position>
ServiceStatus HOSTCALL UnnamedEntryCalled() {
    return Guarded([] {
        return Fault(kDescriptorUnnamedEntry, Service,
                     "entry " + std::to_string(Position) + " has no meaning here");
    });
}

// Fills a table whose every entry is an UnnamedEntry with one routine per
// position that reports the call; the named entries are set afterwards.
template <class Table, const char* Service, std::size_t... Position>
void FillUnnamed(Table& table, std::index_sequence<Position...>) {
    const UnnamedEntry entries[] = {&UnnamedEntryCalled<Service, static_cast<int>(Position)>...};
    static_assert(sizeof entries == sizeof(Table));
    std::memcpy(&table, entries, sizeof entries);
}

}  // namespace standin::host
