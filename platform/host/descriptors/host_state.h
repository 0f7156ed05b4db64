// The process-wide state behind the two tables: the reference table, the
// fault count and the failure control. Internal to the services.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <variant>

#include "platform/host/descriptors/tree.h"

namespace standin::host {

struct State {
    // A reference names a descriptor or a list; references are never reused
    // within an open, so a stale one is always recognised.
    std::unordered_map<uint32_t, std::variant<tree::DescriptorPtr, tree::ListPtr>> references;
    uint32_t nextReference = 1;
    int64_t faults = 0;
    std::string lastFault;
    int64_t storageAllowed = -1;  // negative: no failures
    int64_t storageFailures = -1;  // after the allowed calls; negative: all
    int64_t storageCalls = 0;
    bool toHandleFails = false;
};

State& TheState();

// Counts the fault and answers `status`.
ServiceStatus Fault(ServiceStatus status, const char* entry, const std::string& what);

// Why a reference that names no node of the wanted kind is refused.
std::string BadReference(uint32_t reference, const char* wanted);

// A new reference to the node, or 0 when the table cannot grow.
uint32_t NewReference(tree::DescriptorPtr node);
uint32_t NewReference(tree::ListPtr node);

// The node a live reference names, or null (not counted as a fault here).
tree::DescriptorPtr DescriptorOf(uint32_t reference);
tree::ListPtr ListOf(uint32_t reference);

// Forgets the reference; false when it was not live.
bool DropReference(uint32_t reference);

// Whether a call that needs the host's memory may go ahead under the
// failure control.
bool StorageAllowed();

}  // namespace standin::host
