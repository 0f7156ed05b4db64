// The lists of a descriptor as both directions walk them: the matrix that
// several records carry as a list of doubles, the writer's list of one
// object per record, and the reader's fetching of lists and objects, with
// owners of the references it holds.
#pragma once

#include <cstdint>

#include "descriptor/descriptor_service_pair.h"
#include "protocol/descriptor_services.h"
#include "scene/alloc_block.h"
#include "scene/scene.h"

// The 16 doubles of a transformation, as a list of double items under 'Mtrx';
// false when the host made no list.
bool StoreMatrix(const DescriptorServices& services, DescriptorRef descriptor, const double (&matrix)[16]);
// Fetches 'Mtrx' when the descriptor holds it; items that are missing leave
// their doubles as they were. False when the host handed back no list.
bool FetchMatrix(const DescriptorServices& services, DescriptorRef descriptor, double (&matrix)[16]);

// Stores one object of `classCode` per record of the list at `head` into a
// new list under `key`. `store` (descriptor, record) fills one object and
// answers false when it cannot; then, or when the host makes no list or
// no object (a reference of 0, which is never handed back to the host), the
// object and the list are disposed of, nothing is stored under `key`, and
// the answer is false.
template <class Record, class Store>
bool WriteObjectList(const DescriptorServices& services, DescriptorRef container, FourCC key, FourCC classCode,
                     const Record* head, Store store) {
    ListRef list = 0;
    services.lists.newList(&list);
    if (list == 0) return false;
    for (const Record* record = head; record != nullptr; record = record->next) {
        DescriptorRef object = 0;
        services.descriptors.newDescriptor(&object);
        if (object == 0 || !store(object, *record)) {
            if (object != 0) services.descriptors.disposeDescriptor(object);
            services.lists.disposeList(list);
            return false;
        }
        services.lists.appendObject(list, classCode, object);
    }
    services.descriptors.setList(container, key, list);
    return true;
}

// A descriptor reference the reader holds and disposes of on every way out.
class HeldDescriptor {
public:
    HeldDescriptor(const DescriptorServices& services, DescriptorRef ref) : services_(services), ref_(ref) {}
    ~HeldDescriptor() {
        if (ref_ != 0) services_.descriptors.disposeDescriptor(ref_);
    }
    HeldDescriptor(const HeldDescriptor&) = delete;
    HeldDescriptor& operator=(const HeldDescriptor&) = delete;

    DescriptorRef get() const { return ref_; }

private:
    const DescriptorServices& services_;
    DescriptorRef ref_;
};

class HeldList {
public:
    HeldList(const DescriptorServices& services, ListRef ref) : services_(services), ref_(ref) {}
    ~HeldList() {
        if (ref_ != 0) services_.lists.disposeList(ref_);
    }
    HeldList(const HeldList&) = delete;
    HeldList& operator=(const HeldList&) = delete;

    ListRef get() const { return ref_; }

private:
    const DescriptorServices& services_;
    ListRef ref_;
};

// The list under `key`, or 0 when the descriptor has no such key or no list.
// *failed becomes true when the key holds a list and the host handed back
// none (it ran out of memory): what is missing then is not absent, and the
// read fails rather than deliver a scene without it.
ListRef FetchList(const DescriptorServices& services, DescriptorRef descriptor, FourCC key, bool* failed);
// The number of items of the list, as the host tells it once per list.
int32_t ItemCount(const DescriptorServices& services, ListRef list);
// The object at `index` of the list of `count` items when it is of
// `classCode`, else 0; *failed becomes true when the list has an item there
// that the host did not report as of another class, and handed back no
// object.
DescriptorRef FetchObject(const DescriptorServices& services, ListRef list, int32_t index, int32_t count,
                          FourCC classCode, bool* failed);

// Reads every object of `classCode` in the list under `key` into a record of
// its own, appended to the list at `head`. `fill` (descriptor, record) fills
// one record and answers false when memory ran out. With `keepMissing` an
// item that is no such object still gives a record, left cleared, so that
// list positions stay aligned. False when memory ran out; what was appended
// by then stays on the list for the caller to release.
template <class Record, class Fill>
bool ReadRecordList(const DescriptorServices& services, DescriptorRef container, FourCC key, FourCC classCode,
                    Record** head, Fill fill, bool keepMissing = false) {
    bool failed = false;
    const HeldList list(services, FetchList(services, container, key, &failed));
    if (failed) return false;
    if (list.get() == 0) return true;
    const int32_t count = ItemCount(services, list.get());
    Record** tail = head;
    while (*tail != nullptr) tail = &(*tail)->next;
    for (int32_t index = 0; index < count; ++index) {
        auto* record = static_cast<Record*>(AllocZeroed(sizeof(Record)));
        if (record == nullptr) return false;
        const HeldDescriptor object(services, FetchObject(services, list.get(), index, count, classCode, &failed));
        if (failed) {
            ReleaseBlock(record);
            return false;
        }
        if (object.get() == 0 && !keepMissing) {
            ReleaseBlock(record);
            continue;
        }
        *tail = record;
        tail = &record->next;
        if (object.get() != 0 && !fill(object.get(), *record)) return false;
    }
    return true;
}
