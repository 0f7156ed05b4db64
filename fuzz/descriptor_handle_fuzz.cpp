// fromHandle on any bytes: a handle is refused or read into a tree that every
// get can walk, that packs back into the very same bytes, and that the
// host's JSON view and summary can show; nothing crashes, reads outside the
// handle, leaks or leaves a reference live.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/host/descriptors/descriptor_host.h"
#include "platform/host/descriptors/descriptor_report.h"
#include "platform/host/stores/handles.h"

namespace {

using namespace standin;

const DescriptorService& ds = DescriptorServiceTable();
const ListService& ls = ListServiceTable();

// Aborts rather than returning, so that the fuzzer keeps the input that broke the rule; it also
// works in builds where assert is compiled out.
void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "descriptor_handle_fuzz: %s\n", what);
    std::abort();
}

void WalkDescriptor(DescriptorRef descriptor);

// Checks the list service against ItemsOf, a second view of the same list. The count starts at -1
// so that an itemCount that writes nothing cannot match any size. WalkDescriptor and WalkList call
// each other until the tree is used up.
void WalkList(ListRef list) {
    int32_t count = -1;
    ls.itemCount(list, &count);
    const std::vector<ListItemView> items = ItemsOf(list);
    Require(count == static_cast<int32_t>(items.size()), "itemCount disagrees with the list");
    for (int32_t i = 0; i < count; ++i) {
        double number = 0;
        const bool isDouble = ls.doubleAt(list, i, &number) == kDescriptorOk;
        Require(isDouble != items[i].isObject, "doubleAt answers for an object item, or not for a double");
        // objectAt takes the class by pointer, so it gets a copy and the item's own view stays as
        // it was.
        FourCC classCode = items[i].classCode;
        DescriptorRef object = 0;
        ls.objectAt(list, i, &classCode, &object);
        Require((object != 0) == items[i].isObject, "objectAt with the item's own class gives no object");
        if (object != 0) {
            WalkDescriptor(object);
            // The walk owns the reference that objectAt gave; keeping it would fail the live
            // reference check at the end of the run.
            ds.disposeDescriptor(object);
        }
    }
}

// Every getter is tried on every key, whatever type the key holds, and most answers are ignored: a
// getter of the wrong type has to come back without harm. Only containsKey and getList are held to
// a result.
void WalkDescriptor(DescriptorRef descriptor) {
    for (const DescriptorKey& key : KeysOf(descriptor)) {
        uint8_t present = 0;
        ds.containsKey(descriptor, key.key, &present);
        Require(present == 1, "containsKey misses a key the descriptor has");
        int32_t number = 0;
        double real = 0;
        uint8_t flag = 0;
        char text[64];
        ds.getInt32(descriptor, key.key, &number);
        ds.getDouble(descriptor, key.key, &real);
        ds.getFlag(descriptor, key.key, &flag);
        ds.getText(descriptor, key.key, text, sizeof text);
        int32_t size = -1;
        // The buffer is sized by what getDataSize answered, so a getData that writes more than
        // that runs past the vector, where a memory checker can see it.
        if (ds.getDataSize(descriptor, key.key, &size) == kDescriptorOk) {
            std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
            ds.getData(descriptor, key.key, bytes.data());
        }
        ListRef list = 0;
        if (ds.getList(descriptor, key.key, &list) == kDescriptorOk) {
            Require(key.type == DescriptorValueType::List, "getList answers for a key that holds no list");
            WalkList(list);
            ls.disposeList(list);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Handle sizes are int32_t, so a longer input could not be passed on without changing its
    // size.
    if (size > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return 0;
    // One process runs many inputs; without the reset, references or faults of an earlier one
    // would count against this one.
    ResetDescriptorServices();
    HostHandle handle = NewHandle(static_cast<int32_t>(size));
    Require(handle != nullptr, "no handle for the input");
    if (size != 0) std::memcpy(*handle, data, size);

    DescriptorRef root = 0;
    ds.fromHandle(reinterpret_cast<HostHandle>(handle), &root);
    // The handle goes before the walk, so a tree that still pointed into its bytes would be caught
    // reading freed memory.
    DisposeHandle(handle);
    if (root != 0) {
        WalkDescriptor(root);
        DescriptorJson(root, true);
        SummariseDescriptor(root);
        HostHandle again = nullptr;
        ds.toHandle(root, &again);
        Require(again != nullptr, "a tree read from a handle packs into none");
        const auto packed = reinterpret_cast<HostHandle>(again);
        // The form has one spelling per tree; no bytes at all read as the
        // empty tree, which packs into its header and a zero count.
        if (size != 0) {
            // The size comes first because the comparison below reads that many bytes from the
            // packed handle.
            Require(HandleSize(packed) == static_cast<int32_t>(size), "the tree packs into another size");
            Require(std::memcmp(*packed, data, size) == 0, "the tree packs into other bytes");
        }
        DisposeHandle(packed);
        ds.disposeDescriptor(root);
    }
    // These checks also run for a refused input, where root is 0 and nothing but the handle was
    // made.
    Require(LiveReferenceCount() == 0, "a reference was left live");
    Require(DescriptorFaultCount() == 0, "the walk misused the services");
    Require(LiveHandleCount() == 0, "a handle was left live");
    return 0;
}
