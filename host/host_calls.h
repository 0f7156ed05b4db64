// The calling convention of everything the host and its support library
// call or are called through: plain C calls.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define HOSTCALL __cdecl
#else
#define HOSTCALL
#endif

// A host handle: the address of a master pointer to the block.
using HostHandle = void**;
// A host buffer identifier; 0 is none.
using BufferId = uint32_t;

using AbortTestProc = uint8_t(HOSTCALL*)();
using ProgressReportProc = void(HOSTCALL*)(int32_t done, int32_t total);
using AllocateHandleProc = HostHandle(HOSTCALL*)(int32_t size);
using CommitAreaProc = int16_t(HOSTCALL*)();

using BufferAllocateProc = int16_t(HOSTCALL*)(int32_t size, BufferId* id);
using BufferLockProc = void*(HOSTCALL*)(BufferId id, uint8_t moveHigh);
using BufferUnlockProc = void(HOSTCALL*)(BufferId id);
using BufferFreeProc = void(HOSTCALL*)(BufferId id);

using HandleNewProc = HostHandle(HOSTCALL*)(int32_t size);
using HandleDisposeProc = void(HOSTCALL*)(HostHandle handle);

using AcquireServiceProc = int32_t(HOSTCALL*)(const char* name, int32_t version, const void** service);
using ReleaseServiceProc = int32_t(HOSTCALL*)(const char* name, int32_t version);

// Scripting parameters: the support library opens the host's descriptor and
// hands the plug-in's callback a token to read or write keys through.
using NextKeyProc = uint8_t(HOSTCALL*)(void* token, uint32_t* key, void* unused1, void* unused2);
using GetIntegerProc = int16_t(HOSTCALL*)(void* token, int32_t* value);
using PutIntegerProc = int16_t(HOSTCALL*)(void* token, uint32_t key, int32_t value);
using DescriptorCallback = uint8_t(HOSTCALL*)(void* data, void* scriptParams, void** token, int16_t* status);
