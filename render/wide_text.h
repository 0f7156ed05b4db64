// Zero-terminated UTF-16 texts built in fixed buffers, as the bridge's paths
// and names are: every step says whether the text still fits.
#pragma once

#include <cstddef>

#include "files/path_buffers.h"

// A text of at most Capacity - 1 units and its terminator.
template <std::size_t Capacity>
class WideText {
public:
    // Appends the whole text or, when it does not fit, nothing; false then.
    bool Append(const char16_t* text) {
        const std::size_t length = WideLength(text, Capacity);
        if (length >= Capacity - length_) return false;
        for (std::size_t i = 0; i < length; ++i) units_[length_ + i] = text[i];
        length_ += length;
        units_[length_] = u'\0';
        return true;
    }
    // Ends the text after its first `length` units.
    void Truncate(std::size_t length) {
        if (length < length_) length_ = length;
        units_[length_] = u'\0';
    }

    const char16_t* Text() const { return units_; }
    char16_t* Buffer() { return units_; }
    std::size_t Length() const { return length_; }
    static constexpr std::size_t capacity = Capacity;

    // After the buffer was filled from outside: finds its end; false when
    // there is no terminator within the capacity.
    bool Settle() {
        length_ = WideLength(units_, Capacity);
        if (length_ == Capacity) {
            length_ = 0;
            units_[0] = u'\0';
            return false;
        }
        return true;
    }

private:
    char16_t units_[Capacity] = {};
    std::size_t length_ = 0;
};
