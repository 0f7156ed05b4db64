// The host's records that the bridge reads: the document's file record that
// the context's documentPath points to, and the service lookup that its
// hostServices points to (an acquire and a release routine, by name and
// version).
#pragma once

#include <cstdint>

#include "protocol/host_routines.h"
#include "protocol/record_view.h"
#if UINTPTR_MAX == 0xFFFFFFFFu
#include "protocol/host_record_fields.h"
#endif

namespace document_file {
using path = HostField<const char16_t*, 0>;  // zero-terminated UTF-16
}

namespace service_lookup {
using acquire = HostField<AcquireServiceProc, 0>;
using release = HostField<ReleaseServiceProc, sizeof(void*)>;
}  // namespace service_lookup

// The host's layout is the 32-bit one; natively the same two records hold
// pointers of the native width, as the bridge's native tests lay them out.
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(document_file::path::offset == file_spec::path::offset);
static_assert(service_lookup::acquire::offset == basic_services::acquire::offset);
static_assert(service_lookup::release::offset == basic_services::release::offset);
#endif

// Null when there is no record or it holds no path.
const char16_t* DocumentPath(void* fileRecord);

// Null when there is no lookup or the host has no such service.
const void* AcquireHostService(void* lookup, const char* name, int32_t version);
void ReleaseHostService(void* lookup, const char* name, int32_t version);
