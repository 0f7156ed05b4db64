// The host's buffers behind bufferServices: blocks known by identifier,
// locked to get their address. Counts every allocate, lock, unlock and free
// so that tests can check the plug-in's use of them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "protocol/host_handle.h"

namespace standin {

class BufferPool {
public:
    struct Counts {
        int32_t allocated = 0;
        int32_t locked = 0;
        int32_t unlocked = 0;
        int32_t freed = 0;
    };

    // Faults are appended to `faults`, which must outlive the pool.
    explicit BufferPool(std::vector<std::string>& faults);

    // `failWith` nonzero: answers it and allocates nothing (a test control).
    int16_t Allocate(int32_t size, BufferId* id, int16_t failWith);
    void* Lock(BufferId id);
    void Unlock(BufferId id);
    void Free(BufferId id);

    const Counts& counts() const { return counts_; }
    int32_t LiveCount() const { return static_cast<int32_t>(buffers_.size()); }

private:
    struct Buffer {
        std::unique_ptr<uint8_t[]> bytes;
        int32_t locks = 0;
    };
    Buffer* Find(BufferId id, const char* operation);

    std::vector<std::string>& faults_;
    std::map<BufferId, Buffer> buffers_;
    BufferId nextId_ = 1;
    Counts counts_;
};

}  // namespace standin
