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

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define OBJFMT_HOSTCALL __cdecl
#else
#define OBJFMT_HOSTCALL
#endif

using DescriptorRef = uint32_t;  // 0 is no descriptor
using ListRef = uint32_t;        // 0 is no list
using FourCC = uint32_t;
using ServiceStatus = int32_t;  // 0 success

// A host handle as the plug-in sees it: the address of a master pointer to a
// block it never looks into. It is stored, handed back and disposed of only
// through host routines.
struct HostBlock;
using DescriptorHandle = HostBlock**;

// 'VrsM' is 0x5672734D: the first character is the most significant byte.
consteval FourCC operator""_fcc(const char* text, std::size_t length) {
    if (length != 4) throw "a four-character code has four characters";
    return static_cast<FourCC>(static_cast<unsigned char>(text[0])) << 24 |
           static_cast<FourCC>(static_cast<unsigned char>(text[1])) << 16 |
           static_cast<FourCC>(static_cast<unsigned char>(text[2])) << 8 |
           static_cast<FourCC>(static_cast<unsigned char>(text[3]));
}

inline constexpr char kDescriptorServiceName[] = "df135115-c769-11d0-8079-00c04fd7ec47";
inline constexpr int32_t kDescriptorServiceVersion = 2;
inline constexpr char kListServiceName[] = "df135116-c769-11d0-8079-00c04fd7ec47";
inline constexpr int32_t kListServiceVersion = 1;

// The positions the plug-in does not use hold routines too; what they do is
// the host's, so they take no declared arguments here.
using UnnamedEntry = ServiceStatus(OBJFMT_HOSTCALL*)();

struct DescriptorService {
    ServiceStatus(OBJFMT_HOSTCALL* newDescriptor)(DescriptorRef* descriptor);  // 0
    ServiceStatus(OBJFMT_HOSTCALL* disposeDescriptor)(DescriptorRef descriptor);
    UnnamedEntry unnamed2;
    UnnamedEntry unnamed3;
    ServiceStatus(OBJFMT_HOSTCALL* containsKey)(DescriptorRef descriptor, FourCC key, uint8_t* present);  // 4
    UnnamedEntry unnamed5;
    UnnamedEntry unnamed6;
    UnnamedEntry unnamed7;
    UnnamedEntry unnamed8;
    ServiceStatus(OBJFMT_HOSTCALL* setInt32)(DescriptorRef descriptor, FourCC key, int32_t value);  // 9
    ServiceStatus(OBJFMT_HOSTCALL* setDouble)(DescriptorRef descriptor, FourCC key, double value);
    UnnamedEntry unnamed11;
    ServiceStatus(OBJFMT_HOSTCALL* setText)(DescriptorRef descriptor, FourCC key, const char* text);  // 12
    ServiceStatus(OBJFMT_HOSTCALL* setFlag)(DescriptorRef descriptor, FourCC key, uint8_t value);
    ServiceStatus(OBJFMT_HOSTCALL* setList)(DescriptorRef descriptor, FourCC key, ListRef list);
    UnnamedEntry unnamed15;
    UnnamedEntry unnamed16;
    UnnamedEntry unnamed17;
    UnnamedEntry unnamed18;
    UnnamedEntry unnamed19;
    UnnamedEntry unnamed20;
    UnnamedEntry unnamed21;
    ServiceStatus(OBJFMT_HOSTCALL* getInt32)(DescriptorRef descriptor, FourCC key, int32_t* value);  // 22
    ServiceStatus(OBJFMT_HOSTCALL* getDouble)(DescriptorRef descriptor, FourCC key, double* value);
    UnnamedEntry unnamed24;
    UnnamedEntry unnamed25;
    // Writes at most `length` bytes, terminator included.
    ServiceStatus(OBJFMT_HOSTCALL* getText)(DescriptorRef descriptor, FourCC key, char* buffer,
                                            int32_t length);  // 26
    ServiceStatus(OBJFMT_HOSTCALL* getFlag)(DescriptorRef descriptor, FourCC key, uint8_t* value);
    ServiceStatus(OBJFMT_HOSTCALL* getList)(DescriptorRef descriptor, FourCC key, ListRef* list);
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
    ServiceStatus(OBJFMT_HOSTCALL* toHandle)(DescriptorRef descriptor, DescriptorHandle* handle);  // 39
    ServiceStatus(OBJFMT_HOSTCALL* fromHandle)(DescriptorHandle handle, DescriptorRef* descriptor);
    UnnamedEntry unnamed41;
    UnnamedEntry unnamed42;
    ServiceStatus(OBJFMT_HOSTCALL* setData)(DescriptorRef descriptor, FourCC key, int32_t length,
                                            const void* bytes);  // 43
    ServiceStatus(OBJFMT_HOSTCALL* getDataSize)(DescriptorRef descriptor, FourCC key, int32_t* size);
    // Copies the whole block: the buffer must hold getDataSize bytes.
    ServiceStatus(OBJFMT_HOSTCALL* getData)(DescriptorRef descriptor, FourCC key, void* buffer);  // 45
};

struct ListService {
    ServiceStatus(OBJFMT_HOSTCALL* newList)(ListRef* list);  // 0
    ServiceStatus(OBJFMT_HOSTCALL* disposeList)(ListRef list);
    UnnamedEntry unnamed2;
    ServiceStatus(OBJFMT_HOSTCALL* itemCount)(ListRef list, int32_t* count);  // 3
    UnnamedEntry unnamed4;
    ServiceStatus(OBJFMT_HOSTCALL* appendDouble)(ListRef list, double value);  // 5
    UnnamedEntry unnamed6;
    UnnamedEntry unnamed7;
    UnnamedEntry unnamed8;
    UnnamedEntry unnamed9;
    ServiceStatus(OBJFMT_HOSTCALL* appendObject)(ListRef list, FourCC classCode, DescriptorRef object);  // 10
    UnnamedEntry unnamed11;
    UnnamedEntry unnamed12;
    UnnamedEntry unnamed13;
    UnnamedEntry unnamed14;
    UnnamedEntry unnamed15;
    UnnamedEntry unnamed16;
    UnnamedEntry unnamed17;
    ServiceStatus(OBJFMT_HOSTCALL* doubleAt)(ListRef list, int32_t index, double* value);  // 18
    UnnamedEntry unnamed19;
    UnnamedEntry unnamed20;
    UnnamedEntry unnamed21;
    UnnamedEntry unnamed22;
    UnnamedEntry unnamed23;
    // `classCode` holds the expected class on entry; an item of another
    // class gives no object.
    ServiceStatus(OBJFMT_HOSTCALL* objectAt)(ListRef list, int32_t index, FourCC* classCode,
                                             DescriptorRef* object);  // 24
};

inline constexpr int kDescriptorServiceEntries = 46;
inline constexpr int kListServiceEntries = 25;
