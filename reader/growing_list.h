// A list of plain entries that grows by doubling, in blocks from AllocBlock:
// what a worker gathers beside a chunk's mesh, for the calling thread.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "scene/alloc_block.h"

template <class Entry>
class GrowingList {
    static_assert(std::is_trivially_copyable_v<Entry>);

public:
    GrowingList() = default;
    GrowingList(const GrowingList&) = delete;
    GrowingList& operator=(const GrowingList&) = delete;
    ~GrowingList() { std::free(items_); }

    // False when memory runs out; the list is then as it was.
    bool Add(const Entry* entries, std::size_t count) {
        if (count > room_ - count_) {
            std::size_t room = room_ == 0 ? 16 : 2 * room_;
            if (room < count_ + count) room = count_ + count;
            if (room > SIZE_MAX / sizeof(Entry)) return false;
            auto* grown = static_cast<Entry*>(AllocBlock(room * sizeof(Entry)));
            if (grown == nullptr) return false;
            if (count_ > 0) std::memcpy(grown, items_, count_ * sizeof(Entry));
            std::free(items_);
            items_ = grown;
            room_ = room;
        }
        if (count > 0) std::memcpy(items_ + count_, entries, count * sizeof(Entry));
        count_ += count;
        return true;
    }
    bool Add(const Entry& entry) { return Add(&entry, 1); }

    std::size_t size() const { return count_; }
    const Entry& operator[](std::size_t i) const { return items_[i]; }
    Entry* data() { return items_; }

private:
    Entry* items_ = nullptr;
    std::size_t count_ = 0;
    std::size_t room_ = 0;
};
