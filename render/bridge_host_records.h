// The host's records that the bridge reads: the document's file record that
// the context's documentPath points to, and the service lookup that its
// hostServices points to (an acquire and a release routine, by name and
// version).
#pragma once

#include <cstdint>

#include "protocol/host_routines.h"
#include "protocol/record_view.h"

namespace document_file {
using path = HostField<const char16_t*, 0>;  // zero-terminated UTF-16
}

namespace service_lookup {
using acquire = HostField<AcquireServiceProc, 0>;
using release = HostField<ReleaseServiceProc, sizeof(void*)>;
}  // namespace service_lookup

// Null when there is no record or it holds no path.
const char16_t* DocumentPath(void* fileRecord);

// Null when there is no lookup or the host has no such service.
const void* AcquireHostService(void* lookup, const char* name, int32_t version);
void ReleaseHostService(void* lookup, const char* name, int32_t version);
