/*
 * Finds materials by name through an open-addressed hash table with linear probing. Find first has
 * TakeIn add the records linked since the last call, then probes from the name's hash until it
 * meets a match or a free slot. Insert keeps the table at most half full, so each probe ends.
 */
#include "reader/material_names.h"

#include <cstring>

#include "scene/growable_array.h"

namespace {

constexpr uint32_t kFirstSlots = 64;

// FNV-1a over the stored name: names that differ in any byte spread apart.
uint32_t NameHash(const char* name, std::size_t length) {
    uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < length; ++i) {
        h ^= static_cast<unsigned char>(name[i]);
        h *= 16777619u;
    }
    return h;
}

// A longer name is cut to what a record can hold, so it hashes like its stored form.
std::size_t StoredLength(const char* name) { return strnlen(name, kNameSize - 1); }

}  // namespace

MaterialNames::~MaterialNames() { ReleaseBlock(slots_); }

bool MaterialNames::Grow() {
    const uint32_t count = slots_ == nullptr ? kFirstSlots : 2 * (mask_ + 1);
    Slot* grown = AllocZeroedArray<Slot>(count);
    if (grown == nullptr) return false;
    Slot* const old = slots_;
    const uint32_t oldCount = old == nullptr ? 0 : mask_ + 1;
    slots_ = grown;
    mask_ = count - 1;
    // Insert counts the entries again; they fill at most a quarter of the doubled table, so it
    // cannot call Grow again from here.
    used_ = 0;
    for (uint32_t i = 0; i < oldCount; ++i) {
        if (old[i].material != nullptr) Insert(old[i].material, old[i].index, old[i].hash);
    }
    ReleaseBlock(old);
    return true;
}

// A name already in the table keeps the record nearer the head.
bool MaterialNames::Insert(Material* material, int32_t index, uint32_t hash) {
    // With 64 slots, the 33rd distinct name makes the table grow to 128.
    if (slots_ == nullptr || uint32_t(used_) + 1 > (mask_ + 1) / 2) {
        if (!Grow()) return false;
    }
    for (uint32_t at = hash & mask_;; at = (at + 1) & mask_) {
        Slot& slot = slots_[at];
        if (slot.material == nullptr) {
            slot = {material, index, hash};
            ++used_;
            return true;
        }
        if (slot.hash == hash && std::strncmp(slot.material->name, material->name, kNameSize) == 0) return true;
    }
}

bool MaterialNames::TakeIn(Material* head) {
    for (Material* m = last_ == nullptr ? head : last_->next; m != nullptr; m = m->next) {
        if (!Insert(m, count_, NameHash(m->name, StoredLength(m->name)))) return false;
        // Moves on only after a successful insert, so after a failure the next call retries this
        // record.
        last_ = m;
        // Duplicates count too, which keeps the index equal to the list position.
        ++count_;
    }
    return true;
}

MaterialNames::Found MaterialNames::Find(Material* head, const char* name, bool& ok) {
    ok = TakeIn(head);
    if (slots_ == nullptr) return {nullptr, -1};
    const std::size_t length = StoredLength(name);
    const uint32_t hash = NameHash(name, length);
    for (uint32_t at = hash & mask_;; at = (at + 1) & mask_) {
        const Slot& slot = slots_[at];
        if (slot.material == nullptr) return {nullptr, -1};
        // The zero byte test rejects a longer stored name that merely starts with this one.
        if (slot.hash == hash && std::strncmp(slot.material->name, name, length) == 0 &&
            slot.material->name[length] == '\0') {
            return {slot.material, slot.index};
        }
    }
}
