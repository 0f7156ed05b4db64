// What the host process holds of the system: private memory and handles.
#pragma once

#include <cstdint>

namespace soak {

struct ProcessUsage {
    uint64_t privateBytes = 0;
    uint32_t handles = 0;
};

// False when the system cannot tell.
bool MeasureProcess(ProcessUsage* usage);

// Whether `later` is at most `percent` above `first`, or `slack` units, whichever is larger.
bool WithinGrowth(uint64_t first, uint64_t later, double percent, uint64_t slack);

}  // namespace soak
