// The host's service lookup: tables registered by name and version, handed
// out by acquire and taken back by release. Every acquire and release is
// logged, and the holds are counted per service, so that a release without
// an acquire, or an acquire still held when an open ends, shows as a fault.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

class ServiceRegistry {
public:
    struct Event {
        bool acquire;  // false: release
        std::string name;
        int32_t version;
        int32_t status;
    };

    // Faults are appended to `faults`, which must outlive the registry.
    explicit ServiceRegistry(std::vector<std::string>& faults);

    // Makes `table` the service of that name and version, replacing an
    // earlier one of the same name and version.
    void Register(const std::string& name, int32_t version, const void* table);
    // Takes the service of that name and version away: acquires answer
    // that there is none, until it is registered again; holds already
    // handed out are still released.
    void Withdraw(const std::string& name, int32_t version);

    // 0 and the table, or a host status and null.
    int32_t Acquire(const char* name, int32_t version, const void** service);
    int32_t Release(const char* name, int32_t version);

    // Acquires not yet released, of one service.
    int32_t Held(const std::string& name, int32_t version) const;
    // Reports every service still held as a fault; called when an open ends.
    void ReportHeld();

    const std::vector<Event>& log() const { return log_; }

private:
    struct Entry {
        std::string name;
        int32_t version;
        const void* table;
        int32_t held;
        bool withdrawn;
    };
    Entry* Find(const char* name, int32_t version);
    const Entry* Find(const char* name, int32_t version) const;

    std::vector<std::string>& faults_;
    std::vector<Entry> entries_;
    std::vector<Event> log_;
};

}  // namespace standin
