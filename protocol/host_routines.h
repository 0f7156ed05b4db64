// The routines that the host places in its records, as either side calls
// them: plain C calls.
#pragma once

#include <cstdint>

#include "protocol/calling_convention.h"
#include "protocol/host_handle.h"

// The format record's own routines.
using AbortTestProc = uint8_t(HOSTCALL*)();
using ProgressReportProc = void(HOSTCALL*)(int32_t done, int32_t total);
using AllocateHandleProc = HostHandle(HOSTCALL*)(int32_t size);
using CommitAreaProc = int16_t(HOSTCALL*)();

// The buffer routines.
using BufferAllocateProc = int16_t(HOSTCALL*)(int32_t size, BufferId* id);
using BufferLockProc = void*(HOSTCALL*)(BufferId id, uint8_t moveHigh);
using BufferUnlockProc = void(HOSTCALL*)(BufferId id);
using BufferFreeProc = void(HOSTCALL*)(BufferId id);

// The handle routines.
using HandleNewProc = HostHandle(HOSTCALL*)(int32_t size);
using HandleDisposeProc = void(HOSTCALL*)(HostHandle handle);

// Service lookup by name and version; both answer 0 on success.
using AcquireServiceProc = int32_t(HOSTCALL*)(const char* name, int32_t version, const void** service);
using ReleaseServiceProc = int32_t(HOSTCALL*)(const char* name, int32_t version);

// The scripting descriptor's read routines. A read token runs over the
// descriptor's entries in order; tokens are the host's, a plug-in only
// passes them back. The two last arguments of NextKeyProc are unused.
using OpenReadProc = void*(HOSTCALL*)(HostHandle descriptor);
using CloseReadProc = int16_t(HOSTCALL*)(void* token);
using NextKeyProc = uint8_t(HOSTCALL*)(void* token, uint32_t* key, void* unused1, void* unused2);
using GetIntegerProc = int16_t(HOSTCALL*)(void* token, int32_t* value);

// The scripting descriptor's write routines; closing a write token gives a
// new descriptor handle holding what was put.
using OpenWriteProc = void*(HOSTCALL*)();
using CloseWriteProc = int16_t(HOSTCALL*)(void* token, HostHandle* descriptor);
using PutIntegerProc = int16_t(HOSTCALL*)(void* token, uint32_t key, int32_t value);

// The plug-in's callback that the support library runs on an open token
// (see support_library.h); nonzero for success.
using DescriptorCallback = uint8_t(HOSTCALL*)(void* data, void* scriptParams, void** token, int16_t* status);
