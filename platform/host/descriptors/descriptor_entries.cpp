// The descriptor service's entries.
#include <cstring>
#include <string>
#include <utility>

#include "platform/host/descriptors/descriptor_host.h"
#include "platform/host/descriptors/entry_support.h"
#include "platform/host/descriptors/host_state.h"
#include "platform/host/descriptors/wire_format.h"

namespace standin {

namespace {

using host::DescriptorOf;
using host::Fault;
using host::Guarded;
using host::RefusedStore;
using host::StoreInto;

// A named array and not a literal, because FillUnnamed takes it as a template argument and a
// string literal cannot be one.
constexpr char kService[] = "descriptor service";

// Runs `body` on the descriptor that `reference` names; any other
// reference is a fault.
template <class Body>
ServiceStatus WithDescriptor(DescriptorRef reference, const char* entry, Body&& body) {
    // The local pointer keeps the tree alive while the body runs, so the body may work on a plain
    // reference. The lookup sits inside Guarded because building the fault message can itself run
    // out of memory.
    return Guarded([&]() -> ServiceStatus {
        tree::DescriptorPtr descriptor = DescriptorOf(reference);
        if (!descriptor) return Fault(kDescriptorBadReference, entry, host::BadReference(reference, "descriptor"));
        return body(*descriptor);
    });
}

// Stores the value that `make` builds under `key`; the value is built
// inside the store, so that a failed allocation marks the node incomplete.
template <class Make>
ServiceStatus SetValue(DescriptorRef reference, FourCC key, const char* entry, Make&& make) {
    // The reference is resolved before anything is stored: with a bad one there is no node to mark
    // incomplete, and the call ends as a fault only.
    return WithDescriptor(reference, entry, [&](tree::Descriptor& descriptor) {
        return StoreInto(descriptor, [&] { descriptor.Set(key, make()); });
    });
}

// Hands the value of type V under `key` to `deliver`, which writes the
// destination; an absent key or another type leaves the destination alone.
template <class V, class Out, class Deliver>
ServiceStatus GetValue(DescriptorRef reference, FourCC key, Out* out, const char* entry, Deliver&& deliver) {
    // The checks run in a fixed order: reference, destination, key, type. The first two are the
    // caller's mistakes and are recorded as faults; an absent key or another type is an ordinary
    // answer and returns a bare status, so callers may probe for optional keys without raising the
    // fault count.
    return WithDescriptor(reference, entry, [&](tree::Descriptor& descriptor) -> ServiceStatus {
        if (out == nullptr) return Fault(kDescriptorBadArgument, entry, "null destination");
        const tree::Value* value = descriptor.Find(key);
        if (value == nullptr) return kDescriptorNoSuchKey;
        const V* typed = std::get_if<V>(value);
        if (typed == nullptr) return kDescriptorWrongType;
        return deliver(*typed, out);
    });
}

// Serves the types whose stored form is also the form handed out, which is why GetInt32 and
// GetDouble can pass it directly as their deliver step.
template <class V>
ServiceStatus CopyOut(const V& value, V* out) {
    *out = value;
    return kDescriptorOk;
}

// The destination is zeroed before the storage check, so each failure after the null test leaves
// 0, which is no valid reference. On success the caller holds one live reference and has to end it
// with DisposeDescriptor or by giving it to a routine that takes it over.
ServiceStatus HOSTCALL NewDescriptor(DescriptorRef* descriptor) {
    return Guarded([&]() -> ServiceStatus {
        if (descriptor == nullptr) return Fault(kDescriptorBadArgument, "newDescriptor", "null destination");
        *descriptor = 0;
        if (!host::StorageAllowed()) return kDescriptorOutOfMemory;
        *descriptor = host::NewReference(std::make_shared<tree::Descriptor>());
        return *descriptor != 0 ? kDescriptorOk : kDescriptorOutOfMemory;
    });
}

// Ends the reference, not necessarily the tree: a descriptor that something else still holds lives
// on. The lookup accepts descriptors only, so a list reference passed here, or a second dispose of
// the same reference, is a fault and drops nothing.
ServiceStatus HOSTCALL DisposeDescriptor(DescriptorRef descriptor) {
    return Guarded([&]() -> ServiceStatus {
        if (!DescriptorOf(descriptor)) {
            return Fault(kDescriptorBadReference, "disposeDescriptor", host::BadReference(descriptor, "descriptor"));
        }
        host::DropReference(descriptor);
        return kDescriptorOk;
    });
}

ServiceStatus HOSTCALL ContainsKey(DescriptorRef descriptor, FourCC key, uint8_t* present) {
    // Cleared ahead of the reference lookup, so that a bad reference also reads as an absent key
    // to a caller that ignores the status.
    if (present != nullptr) *present = 0;
    return WithDescriptor(descriptor, "containsKey", [&](tree::Descriptor& d) -> ServiceStatus {
        if (present == nullptr) return Fault(kDescriptorBadArgument, "containsKey", "null destination");
        *present = d.Find(key) != nullptr ? 1 : 0;
        return kDescriptorOk;
    });
}

ServiceStatus HOSTCALL SetInt32(DescriptorRef descriptor, FourCC key, int32_t value) {
    return SetValue(descriptor, key, "setInt32", [&] { return tree::Value(value); });
}

ServiceStatus HOSTCALL SetDouble(DescriptorRef descriptor, FourCC key, double value) {
    return SetValue(descriptor, key, "setDouble", [&] { return tree::Value(value); });
}

// Does not go through SetValue, because a null text must be caught before a std::string is built
// from it, and must still mark the descriptor incomplete. The text is copied up to its terminator,
// so the caller may reuse its buffer after the call.
ServiceStatus HOSTCALL SetText(DescriptorRef descriptor, FourCC key, const char* text) {
    return WithDescriptor(descriptor, "setText", [&](tree::Descriptor& d) {
        if (text == nullptr) return RefusedStore(d, kDescriptorBadArgument, "setText", "null text");
        return StoreInto(d, [&] { d.Set(key, std::string(text)); });
    });
}

// The byte is kept as given, not reduced to 0 or 1: a 2 stored here comes back from GetFlag as 2.
// The Flag wrapper gives it a type of its own among the values, so GetInt32 on the key answers
// kDescriptorWrongType.
ServiceStatus HOSTCALL SetFlag(DescriptorRef descriptor, FourCC key, uint8_t value) {
    return SetValue(descriptor, key, "setFlag", [&] { return tree::Value(tree::Flag{value}); });
}

ServiceStatus HOSTCALL SetList(DescriptorRef descriptor, FourCC key, ListRef list) {
    return Guarded([&]() -> ServiceStatus {
        // The caller gives the list up whatever happens, so its reference ends here.
        tree::ListPtr given = host::ListOf(list);
        // The local pointer still holds the list after its reference is gone. If a later check
        // refuses the store, the list is released on return unless something else holds it, and
        // the caller must not dispose of the reference again.
        if (given) host::DropReference(list);
        tree::DescriptorPtr d = DescriptorOf(descriptor);
        if (!d) return Fault(kDescriptorBadReference, "setList", host::BadReference(descriptor, "descriptor"));
        // The descriptor is looked up before this test so that there is a node to mark incomplete.
        // When both references are bad, only the descriptor's is reported.
        if (!given) return RefusedStore(*d, kDescriptorBadReference, "setList", host::BadReference(list, "list"));
        // Each container has at most one owner and the tree has no cycles. A list that held its
        // own descriptor would send the recursive walks round for ever and keep its shared
        // pointers from ever releasing it.
        if (!tree::Adoptable(*given, *d)) {
            return RefusedStore(*d, kDescriptorBadArgument, "setList",
                                "the list belongs to a container already, or holds the descriptor");
        }
        return StoreInto(*d, [&] { d->Set(key, given); });
    });
}

ServiceStatus HOSTCALL GetInt32(DescriptorRef descriptor, FourCC key, int32_t* value) {
    return GetValue<int32_t>(descriptor, key, value, "getInt32", CopyOut<int32_t>);
}

ServiceStatus HOSTCALL GetDouble(DescriptorRef descriptor, FourCC key, double* value) {
    return GetValue<double>(descriptor, key, value, "getDouble", CopyOut<double>);
}

// The length counts the terminator. With length 5 and the text abcdef, room is 4, so abcd and a
// zero byte are written. A shortened text still answers kDescriptorOk, and the result is
// terminated whenever that status comes back.
ServiceStatus HOSTCALL GetText(DescriptorRef descriptor, FourCC key, char* buffer, int32_t length) {
    return GetValue<std::string>(descriptor, key, buffer, "getText",
                                 [&](const std::string& text, char* out) -> ServiceStatus {
                                     // Tested before the subtraction below: a length of 0 would
                                     // wrap to a huge unsigned room and the copy would run past
                                     // the buffer.
                                     if (length <= 0) {
                                         return Fault(kDescriptorBadArgument, "getText", "no room for the terminator");
                                     }
                                     const std::size_t room = static_cast<std::size_t>(length) - 1;
                                     const std::size_t copied = text.size() < room ? text.size() : room;
                                     std::memcpy(out, text.data(), copied);
                                     out[copied] = '\0';
                                     return kDescriptorOk;
                                 });
}

ServiceStatus HOSTCALL GetFlag(DescriptorRef descriptor, FourCC key, uint8_t* value) {
    return GetValue<tree::Flag>(descriptor, key, value, "getFlag", [](const tree::Flag& flag, uint8_t* out) {
        *out = flag.value;
        return kDescriptorOk;
    });
}

ServiceStatus HOSTCALL GetList(DescriptorRef descriptor, FourCC key, ListRef* list) {
    // Every success hands out a further reference that the caller has to dispose of, even when the
    // same key is read twice. The destination is written last, so a failure leaves it as it was,
    // unlike NewDescriptor, which zeroes it first.
    return GetValue<tree::ListPtr>(descriptor, key, list, "getList",
                                   [](const tree::ListPtr& held, ListRef* out) -> ServiceStatus {
                                       if (!host::StorageAllowed()) return kDescriptorOutOfMemory;
                                       const ListRef reference = host::NewReference(held);
                                       if (reference == 0) return kDescriptorOutOfMemory;
                                       *out = reference;
                                       return kDescriptorOk;
                                   });
}

ServiceStatus HOSTCALL ToHandle(DescriptorRef descriptor, HostHandle* handle) {
    return Guarded([&]() -> ServiceStatus {
        if (handle == nullptr) return Fault(kDescriptorBadArgument, "toHandle", "null destination");
        *handle = nullptr;
        tree::DescriptorPtr d = DescriptorOf(descriptor);
        if (!d) return Fault(kDescriptorBadReference, "toHandle", host::BadReference(descriptor, "descriptor"));
        // Both controls imitate exhausted memory, and both act before the tree is measured, so an
        // incomplete tree then answers kDescriptorOutOfMemory and not kDescriptorNoHandle.
        if (!host::StorageAllowed() || host::TheState().toHandleFails) return kDescriptorOutOfMemory;
        // The size is settled first because it decides whether the tree can be encoded at all, and
        // because Encode is given no length: it relies on the handle having been made exactly this
        // large.
        const std::optional<std::size_t> size = wire::EncodedSize(*d);
        if (!size) return kDescriptorNoHandle;
        HostHandle made = NewHandle(static_cast<int32_t>(*size));
        if (made == nullptr) return kDescriptorOutOfMemory;
        wire::Encode(*d, static_cast<uint8_t*>(*made));
        *handle = reinterpret_cast<HostHandle>(made);
        return kDescriptorOk;
    });
}

// The handle is only read and stays the caller's to dispose of. Two cases share
// kDescriptorBadHandle: a handle that is not live is recorded here as a fault, while bytes that do
// not decode return the plain status.
ServiceStatus HOSTCALL FromHandle(HostHandle handle, DescriptorRef* descriptor) {
    return Guarded([&]() -> ServiceStatus {
        if (descriptor == nullptr) return Fault(kDescriptorBadArgument, "fromHandle", "null destination");
        *descriptor = 0;
        const HostHandle held = reinterpret_cast<HostHandle>(handle);
        // Must come before the handle is dereferenced or its size asked.
        if (!IsLiveHandle(held)) return Fault(kDescriptorBadHandle, "fromHandle", "not a live handle");
        if (!host::StorageAllowed()) return kDescriptorOutOfMemory;
        tree::DescriptorPtr root = wire::Decode(static_cast<const uint8_t*>(*held),
                                                static_cast<std::size_t>(HandleSize(held)));
        if (!root) return kDescriptorBadHandle;
        *descriptor = host::NewReference(std::move(root));
        return *descriptor != 0 ? kDescriptorOk : kDescriptorOutOfMemory;
    });
}

// Zero bytes are a valid block, and the pointer may then be null; the key is still set and holds
// an empty block, so ContainsKey finds it and GetDataSize answers 0. Refused arguments mark the
// descriptor incomplete, like any other failed store.
ServiceStatus HOSTCALL SetData(DescriptorRef descriptor, FourCC key, int32_t length, const void* bytes) {
    return WithDescriptor(descriptor, "setData", [&](tree::Descriptor& d) {
        if (length < 0) return RefusedStore(d, kDescriptorBadArgument, "setData", "negative length");
        if (length > 0 && bytes == nullptr) return RefusedStore(d, kDescriptorBadArgument, "setData", "null bytes");
        return StoreInto(d, [&] {
            const auto* first = static_cast<const uint8_t*>(bytes);
            d.Set(key, length > 0 ? tree::Bytes(first, first + length) : tree::Bytes());
        });
    });
}

ServiceStatus HOSTCALL GetDataSize(DescriptorRef descriptor, FourCC key, int32_t* size) {
    return GetValue<tree::Bytes>(descriptor, key, size, "getDataSize", [](const tree::Bytes& data, int32_t* out) {
        // setData takes int32 lengths, so every block fits.
        *out = static_cast<int32_t>(data.size());
        return kDescriptorOk;
    });
}

// Written out without GetValue, which would refuse a null destination before looking at the block.
// No length is passed, so the whole block is copied and the buffer needs at least the bytes that
// getDataSize reports.
ServiceStatus HOSTCALL GetData(DescriptorRef descriptor, FourCC key, void* buffer) {
    return WithDescriptor(descriptor, "getData", [&](tree::Descriptor& d) -> ServiceStatus {
        const tree::Value* value = d.Find(key);
        if (value == nullptr) return kDescriptorNoSuchKey;
        const tree::Bytes* data = std::get_if<tree::Bytes>(value);
        if (data == nullptr) return kDescriptorWrongType;
        // An empty block needs no buffer: a caller that sized its buffer by
        // getDataSize may well have none.
        if (data->empty()) return kDescriptorOk;
        if (buffer == nullptr) return Fault(kDescriptorBadArgument, "getData", "null destination");
        std::memcpy(buffer, data->data(), data->size());
        return kDescriptorOk;
    });
}

DescriptorService MakeTable() {
    DescriptorService table;
    // Has to come first: it overwrites the whole table, so a named entry set earlier would be
    // lost. Positions not assigned below keep the routine that reports the call.
    host::FillUnnamed<DescriptorService, kService>(table, std::make_index_sequence<kDescriptorServiceEntries>());
    table.newDescriptor = NewDescriptor;
    table.disposeDescriptor = DisposeDescriptor;
    table.containsKey = ContainsKey;
    table.setInt32 = SetInt32;
    table.setDouble = SetDouble;
    table.setText = SetText;
    table.setFlag = SetFlag;
    table.setList = SetList;
    table.getInt32 = GetInt32;
    table.getDouble = GetDouble;
    table.getText = GetText;
    table.getFlag = GetFlag;
    table.getList = GetList;
    table.toHandle = ToHandle;
    table.fromHandle = FromHandle;
    table.setData = SetData;
    table.getDataSize = GetDataSize;
    table.getData = GetData;
    return table;
}

}  // namespace

const DescriptorService& DescriptorServiceTable() {
    // Filled on the first call and kept for the life of the process, so callers such as Reader may
    // hold a reference to it.
    static const DescriptorService table = MakeTable();
    return table;
}

}  // namespace standin
