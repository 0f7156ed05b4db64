// An array of the prepared scene that grows without setting what it adds:
// the drawing threads write the new elements, each its own, and so are the
// first to touch their pages. A vector would clear them on the calling
// thread first, which for a million triangles cost as much as a third of
// their preparation on all threads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace rt3d {

template <typename T>
class SceneArray {
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved as bytes when the array grows");

public:
    SceneArray() = default;
    // `count` elements, unset until written.
    explicit SceneArray(std::size_t count) { Grow(count); }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    T& operator[](std::size_t i) { return data_.get()[i]; }
    const T& operator[](std::size_t i) const { return data_.get()[i]; }
    T* begin() { return data(); }
    T* end() { return data() + size_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }

    // Room for `count` elements without moving them again.
    void Reserve(std::size_t count) {
        if (count > capacity_) MoveTo(count);
    }
    // Makes the array `count` long; the elements it adds are unset until
    // written.
    void Grow(std::size_t count) {
        if (count > capacity_) MoveTo(std::max(count, 2 * capacity_));
        size_ = std::max(size_, count);
    }
    // Gives back the room beyond the elements held.
    void ShrinkToFit() {
        if (capacity_ > size_) MoveTo(size_);
    }

private:
    struct Release {
        void operator()(T* p) const { ::operator delete(p); }
    };
    void MoveTo(std::size_t count) {
        std::unique_ptr<T, Release> moved(count > 0 ? static_cast<T*>(::operator new(count * sizeof(T))) : nullptr);
        if (size_ > 0) std::memcpy(moved.get(), data_.get(), size_ * sizeof(T));
        data_ = std::move(moved);
        capacity_ = count;
    }

    std::unique_ptr<T, Release> data_;
    std::size_t size_ = 0, capacity_ = 0;
};

}  // namespace rt3d
