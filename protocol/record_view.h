// Typed access to records that belong to the host: every field is read and
// written at its byte offset from the record's start, never through a cast
// of the whole record, because the layout is the host's and not ours.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstring>

// A field of a host record: its type and byte offset.
template <class T, std::size_t Offset>
struct HostField {
    using Type = T;
    static constexpr std::size_t offset = Offset;
};

// A field of the view where a record of the host's declaration (the pinned
// structs) holds it, so that each place is written once: its offset is the
// member's, and `T`, the type the plug-in reads it as, is as wide as the
// member.
template <class T, std::size_t Offset, std::size_t Width>
struct PinnedField : HostField<T, Offset> {
    static_assert(sizeof(T) == Width, "the view reads the host's field at its own width");
};
#define HOST_FIELD(Record, member) \
    PinnedField<decltype(Record::member), offsetof(Record, member), sizeof(Record::member)>
#define HOST_FIELD_AS(T, Record, member) PinnedField<T, offsetof(Record, member), sizeof(Record::member)>

template <class F>
concept HostFieldLike = requires {
    typename F::Type;
    { F::offset } -> std::convertible_to<std::size_t>;
};

class RecordView {
public:
    explicit RecordView(void* base) : base_(static_cast<unsigned char*>(base)) {}

    template <HostFieldLike F>
    typename F::Type Get() const {
        typename F::Type value;
        std::memcpy(&value, base_ + F::offset, sizeof value);
        return value;
    }

    template <HostFieldLike F>
    void Set(typename F::Type value) const {
        std::memcpy(base_ + F::offset, &value, sizeof value);
    }

    void* Base() const { return base_; }

private:
    unsigned char* base_;
};
