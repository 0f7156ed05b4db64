// Arrays of plain entries as the scene model keeps them: a block from
// AllocBlock (released with ReleaseBlock), the count of entries in use and
// the room the block has. Every size is checked (a count stays within
// int32, a block within the address space), and a growth that cannot be
// had answers false with the array as it was, so that a lack of memory
// reaches the caller.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "scene/alloc_block.h"

inline constexpr int64_t kMostArrayEntries = std::numeric_limits<int32_t>::max();

// A block for `count` entries, or null when the count is negative or beyond
// kMostArrayEntries, or memory runs out.
template <class Entry>
Entry* AllocArray(int64_t count) {
    static_assert(std::is_trivially_copyable_v<Entry>);
    if (count < 0 || count > kMostArrayEntries ||
        static_cast<uint64_t>(count) > std::numeric_limits<std::size_t>::max() / sizeof(Entry)) {
        return nullptr;
    }
    return static_cast<Entry*>(AllocBlock(static_cast<std::size_t>(count) * sizeof(Entry)));
}

// The same, with every byte 0.
template <class Entry>
Entry* AllocZeroedArray(int64_t count) {
    Entry* array = AllocArray<Entry>(count);
    if (array != nullptr) std::memset(array, 0, static_cast<std::size_t>(count) * sizeof(Entry));
    return array;
}

// How the entries in use move into a grown block: in one copy here, or
// spread by a caller over threads.
struct BlockCopy {
    void (*copy)(void* context, void* to, const void* from, std::size_t bytes);
    void* context;
};
inline void CopyHere(void*, void* to, const void* from, std::size_t bytes) { std::memcpy(to, from, bytes); }
inline constexpr BlockCopy kCopyHere{CopyHere, nullptr};

// The three places of one array, wherever they live: a record's fields
// (a mesh's vertices and their count, with the room its reader keeps) or
// an OwnedArray. An array without a block has room for nothing, whatever
// its room says.
template <class Entry>
class GrowableArray {
public:
    GrowableArray(Entry*& items, int32_t& count, int32_t& room) : items_(items), count_(count), room_(room) {}

    bool HasRoom() const { return items_ != nullptr && count_ < room_; }

    // Room for `room` entries at once when the array has less: exactly that
    // many, the entries in use copied over.
    bool Reserve(int64_t room, const BlockCopy& copy = kCopyHere) {
        if (items_ != nullptr && room <= room_) return true;
        if (room < count_) return false;
        Entry* grown = AllocArray<Entry>(room);
        if (grown == nullptr) return false;
        if (count_ > 0) copy.copy(copy.context, grown, items_, static_cast<std::size_t>(count_) * sizeof(Entry));
        ReleaseBlock(items_);
        items_ = grown;
        room_ = static_cast<int32_t>(room);
        return true;
    }

    // A full array first doubles its room (8 for one without a block).
    bool Append(const Entry& entry) {
        if (!HasRoom()) {
            if (count_ >= kMostArrayEntries) return false;
            const int64_t doubled = items_ == nullptr ? 8 : 2 * int64_t{room_};
            if (!Reserve(std::min(std::max(doubled, int64_t{count_} + 1), kMostArrayEntries))) return false;
        }
        items_[count_++] = entry;
        return true;
    }

    void Clear() { count_ = 0; }

private:
    Entry*& items_;
    int32_t& count_;
    int32_t& room_;
};

// A growable array that owns its block: the scratch arrays of a parse.
template <class Entry>
class OwnedArray {
public:
    OwnedArray() = default;
    OwnedArray(const OwnedArray&) = delete;
    OwnedArray& operator=(const OwnedArray&) = delete;
    ~OwnedArray() { ReleaseBlock(items_); }

    GrowableArray<Entry> Grow() { return {items_, count_, room_}; }
    const Entry* Items() const { return items_; }
    Entry* Items() { return items_; }
    int32_t Count() const { return count_; }

private:
    Entry* items_ = nullptr;
    int32_t count_ = 0;
    int32_t room_ = 0;
};
