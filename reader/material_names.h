// The scene's materials by name while a file is read: a hash table beside
// the material list, so that finding a name costs the same for the last of
// 65,535 materials as for the first, where walking the list made a file of
// many materials take time that grows with their square.
//
// The list stays what it is (the order of the materials is their index) and
// may be appended to by anyone: the table takes in the records appended
// since it last looked, from the one it saw last. Records are never removed
// from the list while the table is in use.
#pragma once

#include <cstdint>

#include "scene/scene.h"

class MaterialNames {
public:
    MaterialNames() = default;
    MaterialNames(const MaterialNames&) = delete;
    MaterialNames& operator=(const MaterialNames&) = delete;
    ~MaterialNames();

    struct Found {
        Material* material;  // null when the list has no such name
        int32_t index;       // its position in the list from 0, or -1
    };

    // The first material of the list `head` whose name equals `name`
    // exactly, as it is stored (at most kNameSize - 1 bytes). `ok` becomes
    // false when memory ran out while the table took in new records.
    Found Find(Material* head, const char* name, bool& ok);
    // The list's tail, once Find has looked: where a new record is linked.
    Material* Tail() const { return last_; }

private:
    struct Slot {
        Material* material;  // null: free
        int32_t index;
        uint32_t hash;
    };

    bool TakeIn(Material* head);
    bool Insert(Material* material, int32_t index, uint32_t hash);
    bool Grow();

    Slot* slots_ = nullptr;
    uint32_t mask_ = 0;  // slot count less one, when there are slots
    int32_t used_ = 0;
    Material* last_ = nullptr;  // the last record taken in
    int32_t count_ = 0;         // records taken in
};
