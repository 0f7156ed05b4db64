// The host's descriptor service and list service, with a real tree behind
// them, and the controls the host program and its tests use.
//
// Like the host itself this runs on one thread: the tables' routines take no
// context, so the references and counters below are the host's process-wide
// state. ResetDescriptorServices starts every open afresh.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/stores/handles.h"
#include "protocol/descriptor_services.h"

namespace standin {

// Statuses the entries answer; callers of the tables do not examine them.
enum : ServiceStatus {
    kDescriptorOk = 0,
    kDescriptorNoSuchKey = -1715,   // the key is absent
    kDescriptorWrongType = -1704,   // the key holds another type, or the item is not of the class asked
    kDescriptorBadIndex = -1719,    // no item at that index
    kDescriptorBadReference = -1700, // stale, unknown or of the other kind (a fault)
    kDescriptorBadArgument = -50,   // null address, negative length, refused adoption (a fault)
    kDescriptorBadHandle = -1701,   // not a live handle, or not a well-formed tree
    kDescriptorNoHandle = -1702,    // toHandle of a tree in which a store failed, or too deep or large
    kDescriptorOutOfMemory = -108,
    kDescriptorUnnamedEntry = -1708, // an entry without a name was called (a fault)
};

// The two tables, filled once; the same addresses on every call.
const DescriptorService& DescriptorServiceTable();
const ListService& ListServiceTable();

// References handed out and not yet disposed of or taken over.
int64_t LiveReferenceCount();
// Calls that break the services' rules: unnamed entries, stale, unknown or
// mismatched references, null addresses, refused adoptions.
int64_t DescriptorFaultCount();
// What the latest fault was, for messages; empty when there was none.
std::string LastDescriptorFault();

// Drops every reference (and with them every tree not held elsewhere) and
// clears the counts and the failure control.
void ResetDescriptorServices();

// Appends a line to `faults` for references still live and one for the
// faults seen; the host calls it when an open ends.
void ReportDescriptorServices(std::vector<std::string>& faults);

// Failure control for tests: after `allowed` more calls that need the
// host's memory (newDescriptor, newList, every set and append, getList,
// objectAt, toHandle, fromHandle), the next `failures` such calls (all of
// them when negative) fail as if the host had run out of it. A store that
// fails so leaves its descriptor or list incomplete, and toHandle then makes
// no handle of a tree that holds it. A negative `allowed` turns it off.
void FailDescriptorStorageAfter(int64_t allowed, int64_t failures = -1);
// Makes toHandle make no handle (as if the host's memory had run out) while
// set; a reset clears it.
void FailDescriptorToHandle(bool fail);
// Such calls made since the last FailDescriptorStorageAfter or reset.
int64_t DescriptorStorageCalls();

// Read-only views of a live reference for tests and diagnostics; a bad
// reference gives an empty view and counts as a fault.
enum class DescriptorValueType : uint8_t { Int32, Double, Text, Flag, List, Data };
struct DescriptorKey {
    FourCC key;
    DescriptorValueType type;
};
std::vector<DescriptorKey> KeysOf(DescriptorRef descriptor);

struct ListItemView {
    bool isObject;
    FourCC classCode;  // 0 for a double
};
std::vector<ListItemView> ItemsOf(ListRef list);

}  // namespace standin
