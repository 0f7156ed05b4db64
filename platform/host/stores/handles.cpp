/*
 * Makes handles and keeps the addresses of the live ones in a set guarded by a mutex. A handle
 * passed in is looked up in that set by address before its record is read, so a stale or foreign
 * one is recognised without being dereferenced.
 */
#include "platform/host/stores/handles.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <unordered_set>

namespace standin {

namespace {

// The master pointer is the first member, so the handle is the record's address.
struct HandleRecord {
    void* master;
    int32_t size;
};

struct Registry {
    std::mutex lock;
    std::unordered_set<HandleRecord*> live;
    std::atomic<int64_t> faults{0};
};

// Built on first use, so handles can be made even during static initialisation.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Only a cast: the result may be dereferenced only once it is known to be live.
HandleRecord* RecordOf(HostHandle handle) { return reinterpret_cast<HandleRecord*>(handle); }

}  // namespace

HostHandle NewHandle(int32_t size) {
    if (size < 0) return nullptr;
    auto* record = static_cast<HandleRecord*>(std::malloc(sizeof(HandleRecord)));
    if (record == nullptr) return nullptr;
    // A size of 0 still gets one byte, so a null master means that memory ran out.
    record->master = std::calloc(1, size == 0 ? 1 : static_cast<std::size_t>(size));
    if (record->master == nullptr) {
        std::free(record);
        return nullptr;
    }
    record->size = size;
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    registry.live.insert(record);
    return &record->master;
}

bool IsLiveHandle(HostHandle handle) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    return registry.live.count(RecordOf(handle)) != 0;
}

void DisposeHandle(HostHandle handle) {
    if (handle == nullptr) return;
    Registry& registry = TheRegistry();
    HandleRecord* record = RecordOf(handle);
    {
        std::lock_guard guard(registry.lock);
        // Erasing both tests and claims the record under the lock, so of two threads disposing of
        // one handle only one goes on to free it.
        if (registry.live.erase(record) == 0) {
            ++registry.faults;
            return;
        }
    }
    std::free(record->master);
    std::free(record);
}

// An empty live handle answers 0, which stays distinct from -1.
int32_t HandleSize(HostHandle handle) { return IsLiveHandle(handle) ? RecordOf(handle)->size : -1; }

int64_t LiveHandleCount() {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    return static_cast<int64_t>(registry.live.size());
}

int64_t HandleFaultCount() { return TheRegistry().faults.load(); }

}  // namespace standin
