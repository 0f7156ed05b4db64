// The list service's entries.
#include <utility>

#include "platform/host/descriptors/descriptor_host.h"
#include "platform/host/descriptors/entry_support.h"
#include "platform/host/descriptors/host_state.h"

namespace standin {

namespace {

using host::Fault;
using host::Guarded;
using host::ListOf;
using host::RefusedStore;
using host::StoreInto;

// A named array because FillUnnamed takes it as a template argument, which a string literal cannot
// be.
constexpr char kService[] = "list service";

// Runs `body` on the list that `reference` names; any other reference is a
// fault.
template <class Body>
ServiceStatus WithList(ListRef reference, const char* entry, Body&& body) {
    return Guarded([&]() -> ServiceStatus {
        // This copy of the shared pointer keeps the list alive while the body runs, even when the
        // body drops the table's reference as disposeList does.
        tree::ListPtr list = ListOf(reference);
        if (!list) return Fault(kDescriptorBadReference, entry, host::BadReference(reference, "list"));
        return body(*list);
    });
}

// Runs `body` on item `index`, after checking the destination and the index.
template <class Out, class Body>
ServiceStatus WithItem(ListRef reference, int32_t index, Out* out, const char* entry, Body&& body) {
    return WithList(reference, entry, [&](tree::List& list) -> ServiceStatus {
        if (out == nullptr) return Fault(kDescriptorBadArgument, entry, "null destination");
        // The sign is tested before the cast, since -1 would turn into a huge unsigned value. A
        // bad index is an ordinary answer and is not counted as a fault, unlike a bad reference or
        // a null destination.
        if (index < 0 || static_cast<std::size_t>(index) >= list.items.size()) return kDescriptorBadIndex;
        return body(list.items[static_cast<std::size_t>(index)]);
    });
}

ServiceStatus HOSTCALL NewList(ListRef* list) {
    return Guarded([&]() -> ServiceStatus {
        if (list == nullptr) return Fault(kDescriptorBadArgument, "newList", "null destination");
        *list = 0;
        // The destination is already zero here, so a caller that ignores the status is left with
        // no reference rather than an old one.
        if (!host::StorageAllowed()) return kDescriptorOutOfMemory;
        *list = host::NewReference(std::make_shared<tree::List>());
        return *list != 0 ? kDescriptorOk : kDescriptorOutOfMemory;
    });
}

ServiceStatus HOSTCALL DisposeList(ListRef list) {
    return WithList(list, "disposeList", [&](tree::List&) {
        // Ends this reference, not necessarily the list: a descriptor that contains it, or another
        // reference to it, still holds it.
        host::DropReference(list);
        return kDescriptorOk;
    });
}

ServiceStatus HOSTCALL ItemCount(ListRef list, int32_t* count) {
    return WithList(list, "itemCount", [&](tree::List& held) -> ServiceStatus {
        if (count == nullptr) return Fault(kDescriptorBadArgument, "itemCount", "null destination");
        // A list grows one append at a time and a handle holds at most
        // 2 GiB, so the count fits.
        *count = static_cast<int32_t>(held.items.size());
        return kDescriptorOk;
    });
}

ServiceStatus HOSTCALL AppendDouble(ListRef list, double value) {
    return WithList(list, "appendDouble", [&](tree::List& held) {
        // The null object is what marks the item as a double; its class code of 0 is not looked
        // at.
        return StoreInto(held, [&] { held.items.push_back({value, 0, nullptr}); });
    });
}

ServiceStatus HOSTCALL AppendObject(ListRef list, FourCC classCode, DescriptorRef object) {
    return Guarded([&]() -> ServiceStatus {
        // The caller gives the object up whatever happens, so its reference ends here.
        tree::DescriptorPtr given = host::DescriptorOf(object);
        // Comes before the list is checked, so the reference ends even when the list turns out to
        // be bad. From here on `given` keeps the object alive, and if the append is refused the
        // object goes with it unless something else holds it.
        if (given) host::DropReference(object);
        tree::ListPtr held = ListOf(list);
        if (!held) return Fault(kDescriptorBadReference, "appendObject", host::BadReference(list, "list"));
        if (!given) {
            // The list itself is good, so this refusal and the next go through RefusedStore with
            // the list, while a bad list has nothing to pass and goes straight to Fault.
            return RefusedStore(*held, kDescriptorBadReference, "appendObject",
                                host::BadReference(object, "descriptor"));
        }
        // Must pass before the append, because List::AppendObject sets the object's container
        // without looking at the old one.
        if (!tree::Adoptable(*given, *held)) {
            return RefusedStore(*held, kDescriptorBadArgument, "appendObject",
                                "the descriptor belongs to a container already, or holds the list");
        }
        return StoreInto(*held, [&] { held->AppendObject(classCode, given); });
    });
}

ServiceStatus HOSTCALL DoubleAt(ListRef list, int32_t index, double* value) {
    return WithItem(list, index, value, "doubleAt", [&](const tree::Item& item) {
        // The destination keeps its old value when the item is an object.
        if (item.object) return kDescriptorWrongType;
        *value = item.number;
        return kDescriptorOk;
    });
}

ServiceStatus HOSTCALL ObjectAt(ListRef list, int32_t index, FourCC* classCode, DescriptorRef* object) {
    return Guarded([&]() -> ServiceStatus {
        // WithItem checks a single destination, here classCode, so the other one is checked first.
        if (object == nullptr) return Fault(kDescriptorBadArgument, "objectAt", "null destination");
        return WithItem(list, index, classCode, "objectAt", [&](const tree::Item& item) -> ServiceStatus {
            if (!item.object) return kDescriptorWrongType;
            // The caller learns the item's class either way, and gets the
            // object only when that is the class it expected.
            const FourCC expected = *classCode;
            *classCode = item.classCode;
            // If the caller expects class A and the item is of class B, classCode comes back as B
            // with a wrong-type status and `object` is left untouched.
            if (item.classCode != expected) return kDescriptorWrongType;
            if (!host::StorageAllowed()) return kDescriptorOutOfMemory;
            // The new reference shares the node with the list, so changes made through it show in
            // the list. Asking twice for one item gives two references, and each needs its own
            // disposal.
            const DescriptorRef reference = host::NewReference(item.object);
            if (reference == 0) return kDescriptorOutOfMemory;
            *object = reference;
            return kDescriptorOk;
        });
    });
}

ListService MakeTable() {
    ListService table;
    // Runs before the assignments below, so that the entries implemented here replace whatever it
    // put in their slots.
    host::FillUnnamed<ListService, kService>(table, std::make_index_sequence<kListServiceEntries>());
    table.newList = NewList;
    table.disposeList = DisposeList;
    table.itemCount = ItemCount;
    table.appendDouble = AppendDouble;
    table.appendObject = AppendObject;
    table.doubleAt = DoubleAt;
    table.objectAt = ObjectAt;
    return table;
}

}  // namespace

const ListService& ListServiceTable() {
    // Built on the first call and kept for the life of the process, so the address handed out
    // stays valid.
    static const ListService table = MakeTable();
    return table;
}

}  // namespace standin
