/*
 * Keeps a list of named, versioned tables and counts the holds callers have on each. Registering
 * or withdrawing a known service changes only its table and withdrawn flag, while acquiring and
 * releasing move its count and add to the log. Entries are never erased, so a hold taken before a
 * withdrawal can still be found and released. Misuse is added as text to the caller's fault list.
 */
#include "platform/host/stores/service_registry.h"

#include <utility>

#include "protocol/status.h"

namespace standin {

ServiceRegistry::ServiceRegistry(std::vector<std::string>& faults) : faults_(faults) {}

void ServiceRegistry::Register(const std::string& name, int32_t version, const void* table) {
    // Find also returns withdrawn entries, so registering again revives the old one and its
    // outstanding holds carry over.
    if (Entry* entry = Find(name.c_str(), version)) {
        entry->table = table;
        entry->withdrawn = false;
        return;
    }
    entries_.push_back({name, version, table, 0, false});
}

void ServiceRegistry::Withdraw(const std::string& name, int32_t version) {
    if (Entry* entry = Find(name.c_str(), version)) entry->withdrawn = true;
}

const ServiceRegistry::Entry* ServiceRegistry::Find(const char* name, int32_t version) const {
    for (const Entry& entry : entries_) {
        if (entry.version == version && entry.name == name) return &entry;
    }
    return nullptr;
}

ServiceRegistry::Entry* ServiceRegistry::Find(const char* name, int32_t version) {
    return const_cast<Entry*>(std::as_const(*this).Find(name, version));
}

int32_t ServiceRegistry::Acquire(const char* name, int32_t version, const void** service) {
    if (name == nullptr || service == nullptr) {
        // A null argument is a fault and returns before anything is logged or written.
        faults_.push_back("service acquire with a null name or result pointer");
        return hostBadParameter;
    }
    Entry* entry = Find(name, version);
    // A withdrawn service counts as missing: the caller gets null, the count stays, and the
    // attempt is still logged.
    if (entry != nullptr && entry->withdrawn) entry = nullptr;
    *service = entry != nullptr ? entry->table : nullptr;
    const int32_t status = entry != nullptr ? hostNoError : hostServiceMissing;
    if (entry != nullptr) ++entry->held;
    log_.push_back({true, name, version, status});
    return status;
}

int32_t ServiceRegistry::Release(const char* name, int32_t version) {
    if (name == nullptr) {
        faults_.push_back("service release with a null name");
        return hostBadParameter;
    }
    Entry* entry = Find(name, version);
    int32_t status = hostNoError;
    // After two acquires, a third release finds the count at 0 and becomes a fault, so the count
    // never goes negative.
    if (entry == nullptr || entry->held == 0) {
        faults_.push_back("release of " + std::string(name) + " version " + std::to_string(version) +
                          " without an acquire");
        status = hostBadParameter;
    } else {
        --entry->held;
    }
    log_.push_back({false, name, version, status});
    return status;
}

int32_t ServiceRegistry::Held(const std::string& name, int32_t version) const {
    const Entry* entry = Find(name.c_str(), version);
    return entry != nullptr ? entry->held : 0;
}

void ServiceRegistry::ReportHeld() {
    for (const Entry& entry : entries_) {
        if (entry.held == 0) continue;
        faults_.push_back(entry.name + " version " + std::to_string(entry.version) + " still held after the open (" +
                          std::to_string(entry.held) + " acquire(s) not released)");
    }
}

}  // namespace standin
