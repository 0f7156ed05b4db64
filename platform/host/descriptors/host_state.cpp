/*
 * Maps numeric references to shared tree nodes and keeps the fault and storage counters, all in
 * one process-wide state. NewReference stores a node through Insert, DescriptorOf and ListOf copy
 * the shared pointer out through Lookup, and DropReference gives up the table's share, which
 * destroys the node if nothing else holds it. A failed lookup gives null and counts nothing; a
 * caller that treats it as a fault passes BadReference's explanation to Fault.
 */
#include "platform/host/descriptors/host_state.h"

#include <new>
#include <string>
#include <utility>

namespace standin::host {

namespace {

template <class Ptr>
uint32_t Insert(Ptr node) {
    State& state = TheState();
    try {
        // Zero stands for no reference, so it is skipped when the counter wraps, and so are
        // numbers that are still live.
        while (state.nextReference == 0 || state.references.count(state.nextReference) != 0) {
            ++state.nextReference;
        }
        const uint32_t reference = state.nextReference++;
        state.references.emplace(reference, std::move(node));
        return reference;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

template <class Ptr>
Ptr Lookup(uint32_t reference) {
    State& state = TheState();
    auto found = state.references.find(reference);
    if (found == state.references.end()) return nullptr;
    const Ptr* node = std::get_if<Ptr>(&found->second);
    // A live reference to the other kind of node gives null, just as an unknown one does.
    return node != nullptr ? *node : nullptr;
}

}  // namespace

State& TheState() {
    static State state;
    return state;
}

ServiceStatus Fault(ServiceStatus status, const char* entry, const std::string& what) {
    State& state = TheState();
    ++state.faults;
    state.lastFault = std::string(entry) + ": " + what;
    return status;
}

std::string BadReference(uint32_t reference, const char* wanted) {
    const State& state = TheState();
    const std::string named = "reference " + std::to_string(reference);
    if (reference == 0) return std::string("no ") + wanted + " (reference 0)";
    if (state.references.count(reference) != 0) return named + " is not a " + wanted;
    if (reference < state.nextReference) return named + " is stale: disposed of or taken over by a container";
    return named + " was never handed out";
}

uint32_t NewReference(tree::DescriptorPtr node) { return Insert(std::move(node)); }
uint32_t NewReference(tree::ListPtr node) { return Insert(std::move(node)); }

tree::DescriptorPtr DescriptorOf(uint32_t reference) { return Lookup<tree::DescriptorPtr>(reference); }
tree::ListPtr ListOf(uint32_t reference) { return Lookup<tree::ListPtr>(reference); }

bool DropReference(uint32_t reference) { return TheState().references.erase(reference) != 0; }

bool StorageAllowed() {
    State& state = TheState();
    const int64_t call = state.storageCalls++;
    // With storageAllowed 2 and storageFailures 1, calls 0 and 1 pass, call 2 fails and calls from
    // 3 on pass; with storageFailures -1, calls from 2 on all fail.
    if (state.storageAllowed < 0 || call < state.storageAllowed) return true;
    return state.storageFailures >= 0 && call >= state.storageAllowed + state.storageFailures;
}

}  // namespace standin::host
