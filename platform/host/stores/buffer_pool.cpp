/*
 * Keeps blocks in a map under identifiers counted up from 1. Lock, Unlock and Free all look the
 * block up through Find, which records a fault for an unknown identifier, and the counters advance
 * only when an operation succeeds.
 */
#include "platform/host/stores/buffer_pool.h"

#include <new>

#include "protocol/status.h"

namespace standin {

namespace {

// More than the host would give a plug-in in one block.
constexpr int32_t kLargestBuffer = 1 << 30;

}  // namespace

BufferPool::BufferPool(std::vector<std::string>& faults) : faults_(faults) {}

int16_t BufferPool::Allocate(int32_t size, BufferId* id, int16_t failWith) {
    if (id == nullptr) {
        faults_.push_back("buffer allocate without a place for the identifier");
        return hostBadParameter;
    }
    *id = 0;
    // Tested after the identifier is cleared, so a forced failure leaves 0 there just as a real
    // one does.
    if (failWith != hostNoError) return failWith;
    if (size < 0 || size > kLargestBuffer) return hostOutOfMemory;
    Buffer buffer;
    // An empty buffer still gets one byte of its own. The contents are not initialised.
    buffer.bytes.reset(new (std::nothrow) uint8_t[size == 0 ? 1 : size]);
    if (!buffer.bytes) return hostOutOfMemory;
    *id = nextId_++;
    buffers_.emplace(*id, std::move(buffer));
    ++counts_.allocated;
    return hostNoError;
}

BufferPool::Buffer* BufferPool::Find(BufferId id, const char* operation) {
    auto found = buffers_.find(id);
    if (found != buffers_.end()) return &found->second;
    faults_.push_back(std::string("buffer ") + operation + " of unknown buffer " + std::to_string(id));
    return nullptr;
}

void* BufferPool::Lock(BufferId id) {
    Buffer* buffer = Find(id, "lock");
    if (buffer == nullptr) return nullptr;
    // Locks nest: two locks take two unlocks, and a third unlock is a fault.
    ++buffer->locks;
    ++counts_.locked;
    return buffer->bytes.get();
}

void BufferPool::Unlock(BufferId id) {
    Buffer* buffer = Find(id, "unlock");
    if (buffer == nullptr) return;
    if (buffer->locks == 0) {
        faults_.push_back("buffer unlock of buffer " + std::to_string(id) + ", which is not locked");
        return;
    }
    --buffer->locks;
    ++counts_.unlocked;
}

void BufferPool::Free(BufferId id) {
    if (Find(id, "free") == nullptr) return;
    // Erasing the entry releases the bytes, so addresses obtained from Lock end here.
    buffers_.erase(id);
    ++counts_.freed;
}

}  // namespace standin
