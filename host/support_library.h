// What the plug-in imports from the host's support library, PLUGIN.dll.
#pragma once

#include <cstdint>

#include "host/host_calls.h"

extern "C" {
// Opens the support library's dialog service for one call; nonzero is failure.
int32_t HOSTCALL InitializePIExpressDialogs(const void* basicServices);
void HOSTCALL DeinitializePIExpressDialogs(const void* basicServices);

// File position of the host's open document; mode 2 counts from the end.
int16_t HOSTCALL SetFPos(int32_t fileRef, int16_t mode, int32_t offset);
int16_t HOSTCALL GetFPos(int32_t fileRef, int32_t* position);

// Run the callback on the host's scripting descriptor; nonzero from the read
// when the host had parameters and they were read.
uint8_t HOSTCALL UtilReadDescriptors(void* data, const void* handleServices, void* scriptParams,
                                     DescriptorCallback callback, int16_t* status);
uint8_t HOSTCALL UtilWriteDescriptors(void* data, const void* handleServices, void* scriptParams,
                                      DescriptorCallback callback, int16_t* status);
}
