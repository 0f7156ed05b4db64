// The host's service lookup, which the format record's and the About
// record's basicServices point to: two routine pointers and nothing at a
// fixed offset, so that the same layout holds in the native builds, where
// the renderer bridge's tests lay it out at the native width.
#pragma once

#include "protocol/host_routines.h"
#include "protocol/record_view.h"

// Service lookup by name and version; both answer 0 on success.
struct BasicServices {
    AcquireServiceProc acquire;
    ReleaseServiceProc release;
};

namespace basic_services {
using acquire = HOST_FIELD(BasicServices, acquire);
using release = HOST_FIELD(BasicServices, release);
}  // namespace basic_services
