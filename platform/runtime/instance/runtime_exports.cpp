#include "platform/runtime/instance/runtime_exports.h"

#include <algorithm>
#include <cstdlib>

#include "platform/runtime/instance/software_instance.h"
#include "threads/worker_pool.h"

// The library unloads when its loader frees it, as a real runtime does: an
// instance's drawing threads end when it is retired, and nothing else of
// the library's outlives its last instance.
#if defined(_WIN32)
#define RT3D_EXPORT __declspec(dllexport)
#else
#define RT3D_EXPORT
#endif

namespace {

// The drawing threads, the caller included: RT3D_THREADS when it is set to
// a number (0 meaning inline), otherwise one per core.
int ConfiguredThreads() {
    constexpr int kMostThreads = kMostWorkers + 1;
    if (const char* text = std::getenv("RT3D_THREADS"); text != nullptr && *text != 0) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (*end == 0 && value >= 0) return static_cast<int>(std::min<long>(value, kMostThreads));
    }
    return std::clamp(ProcessorCount(), 1, kMostThreads);
}

}  // namespace

extern "C" RT3D_EXPORT RuntimeInstance* HOSTCALL V4CCreateInstanceRT() {
    try {
        return new rt3d::SoftwareInstance(ConfiguredThreads());
    } catch (...) {
        return nullptr;
    }
}

extern "C" RT3D_EXPORT void HOSTCALL V4CRetireInstanceRT(RuntimeInstance* instance) {
    // Only this library makes instances, so each is a SoftwareInstance.
    delete static_cast<rt3d::SoftwareInstance*>(instance);
}
