// The host's records that the bridge reads: the document's file record that
// the context's documentPath points to, and the service lookup that its
// hostServices points to.
#pragma once

#include <cstdint>

// Null when there is no record or it holds no path.
const char16_t* DocumentPath(void* fileRecord);

// Null when there is no lookup or the host has no such service.
const void* AcquireHostService(void* lookup, const char* name, int32_t version);
void ReleaseHostService(void* lookup, const char* name, int32_t version);
