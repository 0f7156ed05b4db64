// The host's handles: a handle is the address of a master pointer to a
// block, so the block can move while the handle stays the same.
//
// Portable: the descriptor services that turn trees into handles use it in
// native builds too. The live count lets tests prove that every handle an
// open made was disposed of exactly once.
#pragma once

#include <cstdint>

#include "protocol/host_handle.h"

namespace standin {

// A zero-filled block of `size` bytes, or null when size is negative or
// memory runs out.
HostHandle NewHandle(int32_t size);

// Releases the handle and its block. Null is ignored; a handle that is not
// live (disposed of already, or never made here) is reported as a fault and
// left alone.
void DisposeHandle(HostHandle handle);

// Size of the handle's block, or -1 for a handle that is not live.
int32_t HandleSize(HostHandle handle);

// Whether the handle was made by NewHandle and not yet disposed of.
bool IsLiveHandle(HostHandle handle);

// Handles made and not yet disposed of, and faults seen (bad disposals).
int64_t LiveHandleCount();
int64_t HandleFaultCount();

}  // namespace standin
