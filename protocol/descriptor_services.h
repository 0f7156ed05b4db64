// The host's two descriptor services as the plug-in calls them: tables of
// plain C routines reached by entry position (position × pointer size is the
// entry's byte offset), acquired by name and version through basicServices.
//
// Descriptors and lists are 32-bit references, keys and class codes
// four-character codes. Every entry answers a ServiceStatus; callers never
// examine it and decide by the references, handles and values stored.
//
// Ownership: newDescriptor, newList, getList, objectAt and fromHandle hand
// out references that the caller owns and disposes of. setList and
// appendObject take over the reference they are given, whatever they answer:
// its container owns the list or descriptor from then on, and the caller
// neither uses nor disposes of that reference again.
#pragma once

#include <cstdint>

#include "protocol/calling_convention.h"
#include "protocol/four_char_code.h"
#include "protocol/host_handle.h"

using DescriptorRef = uint32_t;  // 0 is no descriptor
using ListRef = uint32_t;        // 0 is no list
using ServiceStatus = int32_t;  // 0 success

inline constexpr char kDescriptorServiceName[] = "df135115-c769-11d0-8079-00c04fd7ec47";
inline constexpr int32_t kDescriptorServiceVersion = 2;
inline constexpr char kListServiceName[] = "df135116-c769-11d0-8079-00c04fd7ec47";
inline constexpr int32_t kListServiceVersion = 1;

// The positions the plug-in does not use hold routines too; what they do is
// the host's, so they take no declared arguments here.
using UnnamedEntry = ServiceStatus(HOSTCALL*)();

struct DescriptorService {
    ServiceStatus(HOSTCALL* newDescriptor)(DescriptorRef* descriptor);  // 0
    ServiceStatus(HOSTCALL* disposeDescriptor)(DescriptorRef descriptor);
    UnnamedEntry unnamed2;
    UnnamedEntry unnamed3;
    ServiceStatus(HOSTCALL* containsKey)(DescriptorRef descriptor, FourCC key, uint8_t* present);  // 4
    UnnamedEntry unnamed5;
    UnnamedEntry unnamed6;
    UnnamedEntry unnamed7;
    UnnamedEntry unnamed8;
    ServiceStatus(HOSTCALL* setInt32)(DescriptorRef descriptor, FourCC key, int32_t value);  // 9
    ServiceStatus(HOSTCALL* setDouble)(DescriptorRef descriptor, FourCC key, double value);
    UnnamedEntry unnamed11;
    ServiceStatus(HOSTCALL* setText)(DescriptorRef descriptor, FourCC key, const char* text);  // 12
    ServiceStatus(HOSTCALL* setFlag)(DescriptorRef descriptor, FourCC key, uint8_t value);
    ServiceStatus(HOSTCALL* setList)(DescriptorRef descriptor, FourCC key, ListRef list);
    UnnamedEntry unnamed15;
    UnnamedEntry unnamed16;
    UnnamedEntry unnamed17;
    UnnamedEntry unnamed18;
    UnnamedEntry unnamed19;
    UnnamedEntry unnamed20;
    UnnamedEntry unnamed21;
    ServiceStatus(HOSTCALL* getInt32)(DescriptorRef descriptor, FourCC key, int32_t* value);  // 22
    ServiceStatus(HOSTCALL* getDouble)(DescriptorRef descriptor, FourCC key, double* value);
    UnnamedEntry unnamed24;
    UnnamedEntry unnamed25;
    // Writes at most `length` bytes, terminator included.
    ServiceStatus(HOSTCALL* getText)(DescriptorRef descriptor, FourCC key, char* buffer,
                                            int32_t length);  // 26
    ServiceStatus(HOSTCALL* getFlag)(DescriptorRef descriptor, FourCC key, uint8_t* value);
    ServiceStatus(HOSTCALL* getList)(DescriptorRef descriptor, FourCC key, ListRef* list);
    UnnamedEntry unnamed29;
    UnnamedEntry unnamed30;
    UnnamedEntry unnamed31;
    UnnamedEntry unnamed32;
    UnnamedEntry unnamed33;
    UnnamedEntry unnamed34;
    UnnamedEntry unnamed35;
    UnnamedEntry unnamed36;
    UnnamedEntry unnamed37;
    UnnamedEntry unnamed38;
    ServiceStatus(HOSTCALL* toHandle)(DescriptorRef descriptor, HostHandle* handle);  // 39
    ServiceStatus(HOSTCALL* fromHandle)(HostHandle handle, DescriptorRef* descriptor);
    UnnamedEntry unnamed41;
    UnnamedEntry unnamed42;
    ServiceStatus(HOSTCALL* setData)(DescriptorRef descriptor, FourCC key, int32_t length,
                                            const void* bytes);  // 43
    ServiceStatus(HOSTCALL* getDataSize)(DescriptorRef descriptor, FourCC key, int32_t* size);
    // Copies the whole block: the buffer must hold getDataSize bytes.
    ServiceStatus(HOSTCALL* getData)(DescriptorRef descriptor, FourCC key, void* buffer);  // 45
};

struct ListService {
    ServiceStatus(HOSTCALL* newList)(ListRef* list);  // 0
    ServiceStatus(HOSTCALL* disposeList)(ListRef list);
    UnnamedEntry unnamed2;
    ServiceStatus(HOSTCALL* itemCount)(ListRef list, int32_t* count);  // 3
    UnnamedEntry unnamed4;
    ServiceStatus(HOSTCALL* appendDouble)(ListRef list, double value);  // 5
    UnnamedEntry unnamed6;
    UnnamedEntry unnamed7;
    UnnamedEntry unnamed8;
    UnnamedEntry unnamed9;
    ServiceStatus(HOSTCALL* appendObject)(ListRef list, FourCC classCode, DescriptorRef object);  // 10
    UnnamedEntry unnamed11;
    UnnamedEntry unnamed12;
    UnnamedEntry unnamed13;
    UnnamedEntry unnamed14;
    UnnamedEntry unnamed15;
    UnnamedEntry unnamed16;
    UnnamedEntry unnamed17;
    ServiceStatus(HOSTCALL* doubleAt)(ListRef list, int32_t index, double* value);  // 18
    UnnamedEntry unnamed19;
    UnnamedEntry unnamed20;
    UnnamedEntry unnamed21;
    UnnamedEntry unnamed22;
    UnnamedEntry unnamed23;
    // `classCode` holds the expected class on entry; an item of another
    // class gives no object.
    ServiceStatus(HOSTCALL* objectAt)(ListRef list, int32_t index, FourCC* classCode,
                                             DescriptorRef* object);  // 24
};

inline constexpr int kDescriptorServiceEntries = 46;
inline constexpr int kListServiceEntries = 25;

#include "protocol/descriptor_services_layout.h"
