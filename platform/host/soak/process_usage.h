// What the host process holds of the system: private memory, handles and
// thread-local slots.
#pragma once

#include <cstdint>

namespace soak {

struct ProcessUsage {
    uint64_t privateBytes = 0;
    uint32_t handles = 0;
    // The lowest free thread-local slot: a module that takes slots and never
    // gives them back raises it.
    uint32_t nextTlsSlot = 0;
};

// False when the system cannot tell.
bool MeasureProcess(ProcessUsage* usage);

// Whether `later` is at most `percent` above `first`, or `slack` units, whichever is larger.
bool WithinGrowth(uint64_t first, uint64_t later, double percent, uint64_t slack);

}  // namespace soak
