// The list convention shared by every named record (Light, Camera, Mesh,
// Material, AnimNode, AnimTrack): an 80-byte name, then `next`. A list is
// its head pointer; an empty list is a null head.
#pragma once

#include <concepts>
#include <cstring>

#include "scene/alloc_block.h"

template <class Record>
concept ListRecord = requires(Record r) {
    { r.name[0] } -> std::same_as<char&>;
    { r.next } -> std::same_as<Record*&>;
};

// Links the record at the tail; appending is linear in the list length.
template <ListRecord Record>
void AppendToList(Record** head, Record* record) {
    record->next = nullptr;
    Record** link = head;
    while (*link != nullptr) link = &(*link)->next;
    *link = record;
}

// The first record whose name equals the text exactly, or null.
template <ListRecord Record>
Record* FindByName(Record* const* head, const char* text) {
    for (Record* r = *head; r != nullptr; r = r->next) {
        if (std::strncmp(r->name, text, sizeof r->name) == 0) return r;
    }
    return nullptr;
}

// Releases the records only, not the arrays they own; the head becomes null.
template <ListRecord Record>
void FreeList(Record** head) {
    while (Record* r = *head) {
        *head = r->next;
        ReleaseBlock(r);
    }
}
