// toHandle and fromHandle: the exact bytes of the handle form, round trips,
// and handles that are cut short or corrupted.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/host/descriptors/services_fixture.h"

namespace standin {
namespace {

using testing_support::ServicesTest;
using Bytes = std::vector<uint8_t>;

// 'VrsM' int32 1, 'Nm  ' "ab", 'lst ' [1.0, 'cls ' {'f   ' flag 1}], 'dat ' {1, 2, 3}.
const Bytes kSmallTree = {
    'D', 'T', 'R', 'E', 1, 0, 0, 0,                            // magic, version
    4, 0, 0, 0,                                                // keys
    0x4D, 0x73, 0x72, 0x56, 0, 1, 0, 0, 0,                     // 'VrsM' int32 1
    0x20, 0x20, 0x6D, 0x4E, 2, 2, 0, 0, 0, 'a', 'b',           // 'Nm  ' text
    0x20, 0x74, 0x73, 0x6C, 4, 2, 0, 0, 0,                     // 'lst ' list of 2
    0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F,                           // 1.0
    1, 0x20, 0x73, 0x6C, 0x63, 1, 0, 0, 0,                     // 'cls ' object, 1 key
    0x20, 0x20, 0x20, 0x66, 3, 1,                              // 'f   ' flag 1
    0x20, 0x74, 0x61, 0x64, 5, 3, 0, 0, 0, 1, 2, 3,            // 'dat ' data
};

// Turns trees into bytes and back for the tests below. BuildSmallTree makes, through the services,
// the tree that kSmallTree spells out; Pack and Read go one step each way and dispose of the
// handle themselves. The descriptor stays with the test: Pack leaves its argument live, and a
// nonzero result of Read has to be disposed of.
class HandleTest : public ServicesTest {
protected:
    DescriptorRef BuildSmallTree() {
        const DescriptorRef top = NewDescriptor();
        ds.setInt32(top, "VrsM"_fcc, 1);
        ds.setText(top, "Nm  "_fcc, "ab");
        // Once appended or set, the object and the list are not used through these references
        // again, and only top is left for the caller to dispose of. The keys are set in the order
        // in which kSmallTree holds them.
        const ListRef list = NewList();
        ls.appendDouble(list, 1.0);
        const DescriptorRef object = NewDescriptor();
        ds.setFlag(object, "f   "_fcc, 1);
        ls.appendObject(list, "cls "_fcc, object);
        ds.setList(top, "lst "_fcc, list);
        const uint8_t data[] = {1, 2, 3};
        ds.setData(top, "dat "_fcc, sizeof data, data);
        return top;
    }

    // fromHandle of these bytes: the reference, 0 when refused.
    DescriptorRef Read(const Bytes& bytes, ServiceStatus* status = nullptr) {
        HostHandle handle = HandleHolding(bytes);
        // Starts at a value that is not 0, so that a refusal has to write the 0 that the tests
        // look for.
        DescriptorRef d = 0xDEAD;
        const ServiceStatus answered = ds.fromHandle(handle, &d);
        if (status != nullptr) *status = answered;
        // The handle goes before the tree is used, so the descriptor must not lean on the handle's
        // memory.
        Dispose(handle);
        return d;
    }

    // toHandle of the tree: its bytes, nothing when no handle was made.
    Bytes Pack(DescriptorRef d) {
        HostHandle handle = nullptr;
        ds.toHandle(d, &handle);
        if (handle == nullptr) return {};
        Bytes bytes = BytesOf(handle);
        Dispose(handle);
        return bytes;
    }
};

// Pins the form to fixed bytes, which a round trip alone could not do: a change made alike in
// writing and reading would still pass there. Codes go low byte first, so 'VrsM' is 4D 73 72 56.
TEST_F(HandleTest, ATreeBecomesTheDocumentedLittleEndianBytes) {
    const DescriptorRef top = BuildSmallTree();
    EXPECT_EQ(Pack(top), kSmallTree);
    ds.disposeDescriptor(top);
}

TEST_F(HandleTest, AHandleReadsBackIntoTheSameTree) {
    const DescriptorRef d = Read(kSmallTree);
    ASSERT_NE(d, 0u);
    const std::vector<DescriptorKey> keys = KeysOf(d);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[2].key, "lst "_fcc);
    EXPECT_EQ(keys[2].type, DescriptorValueType::List);

    char text[8];
    ds.getText(d, "Nm  "_fcc, text, sizeof text);
    EXPECT_STREQ(text, "ab");
    ListRef list = 0;
    ds.getList(d, "lst "_fcc, &list);
    double number = 0;
    ls.doubleAt(list, 0, &number);
    EXPECT_EQ(number, 1.0);
    FourCC classCode = "cls "_fcc;
    DescriptorRef object = 0;
    // Item 0 is the number, item 1 the object. The reference got here is disposed of below, as are
    // the list's and the top-level one.
    ls.objectAt(list, 1, &classCode, &object);
    uint8_t flag = 0;
    ds.getFlag(object, "f   "_fcc, &flag);
    EXPECT_EQ(flag, 1);
    uint8_t data[3] = {};
    ds.getData(d, "dat "_fcc, data);
    EXPECT_EQ(data[2], 3);

    EXPECT_EQ(Pack(d), kSmallTree) << "the form has one spelling per tree";
    ds.disposeDescriptor(object);
    ls.disposeList(list);
    ds.disposeDescriptor(d);
    EXPECT_EQ(DescriptorFaultCount(), 0);
}

TEST_F(HandleTest, LargeBlocksAndLongListsSurviveTheRoundTripByteForByte) {
    const DescriptorRef top = NewDescriptor();
    Bytes block(1 << 20);
    // The product is taken before the shift and its low 8 bits are kept, giving 0, 187 and 119 for
    // the first three bytes, so a lost or moved stretch shows in the comparison.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    ds.setData(top, "facl"_fcc, static_cast<int32_t>(block.size()), block.data());
    const ListRef list = NewList();
    for (int i = 0; i < 5000; ++i) ls.appendDouble(list, i * 0.1);
    ds.setList(top, "Mtrx"_fcc, list);
    const Bytes packed = Pack(top);
    ds.disposeDescriptor(top);

    const DescriptorRef back = Read(packed);
    int32_t size = 0;
    ds.getDataSize(back, "facl"_fcc, &size);
    ASSERT_EQ(size, static_cast<int32_t>(block.size()));
    Bytes read(block.size());
    ds.getData(back, "facl"_fcc, read.data());
    EXPECT_EQ(read, block);
    ListRef readList = 0;
    ds.getList(back, "Mtrx"_fcc, &readList);
    double last = 0;
    ls.doubleAt(readList, 4999, &last);
    EXPECT_EQ(last, 4999 * 0.1);
    ls.disposeList(readList);
    ds.disposeDescriptor(back);
}

// No bytes at all is an accepted form, which is why the next test starts its cuts at length 1.
TEST_F(HandleTest, AHandleOfNoBytesHoldsTheEmptyDescriptor) {
    const DescriptorRef d = Read({});
    ASSERT_NE(d, 0u);
    EXPECT_TRUE(KeysOf(d).empty());
    ds.disposeDescriptor(d);
}

TEST_F(HandleTest, EveryShortenedHandleIsRefused) {
    // Cuts the 77 bytes at each length from 1 to 76; at 76 only the last data byte is gone.
    for (std::size_t length = 1; length < kSmallTree.size(); ++length) {
        ServiceStatus status = 0;
        EXPECT_EQ(Read(Bytes(kSmallTree.begin(), kSmallTree.begin() + length), &status), 0u) << length;
        EXPECT_EQ(status, kDescriptorBadHandle) << length;
    }
}

TEST_F(HandleTest, CorruptedHandlesAreRefused) {
    struct Corruption {
        const char* what;
        std::function<void(Bytes&)> apply;
    };
    auto put32 = [](Bytes& b, std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // Offsets count from the start of kSmallTree: 8 is the top key count, 16 the first value's
    // type, 26 the text's length, 37 the list's count, 41 its first item's kind, 55 the object's
    // key count and 70 the data size. They move when the tree changes. With 2 at offset 55 the
    // object takes the 'dat ' entry as its own, and the bytes end before the top-level descriptor
    // has its fourth key.
    const std::vector<Corruption> corruptions = {
        {"magic", [](Bytes& b) { b[0] = 'X'; }},
        {"version", [](Bytes& b) { b[4] = 2; }},
        {"one key more than there are", [&](Bytes& b) { put32(b, 8, 5); }},
        {"a key count beyond any handle", [&](Bytes& b) { put32(b, 8, 0xFFFFFFFFu); }},
        {"an unknown type", [](Bytes& b) { b[16] = 6; }},
        {"a text longer than the bytes left", [&](Bytes& b) { put32(b, 26, 0xFFFFFFF0u); }},
        {"a zero byte inside a text", [](Bytes& b) { b[30] = 0; }},
        {"a list count beyond the bytes left", [&](Bytes& b) { put32(b, 37, 0x10000000u); }},
        {"an unknown item kind", [](Bytes& b) { b[41] = 2; }},
        {"an object whose key count runs past its list", [&](Bytes& b) { put32(b, 55, 2); }},
        {"a key twice in one descriptor", [](Bytes& b) { std::copy(b.begin() + 12, b.begin() + 16, b.begin() + 21); }},
        {"a data block one byte longer than the handle", [&](Bytes& b) { put32(b, 70, 4); }},
        {"a byte after the tree", [](Bytes& b) { b.push_back(0); }},
    };
    for (const Corruption& corruption : corruptions) {
        Bytes bytes = kSmallTree;
        corruption.apply(bytes);
        ServiceStatus status = 0;
        EXPECT_EQ(Read(bytes, &status), 0u) << corruption.what;
        EXPECT_EQ(status, kDescriptorBadHandle) << corruption.what;
    }
    EXPECT_EQ(DescriptorFaultCount(), 0) << "a malformed handle is an answer, not a misuse";
}

// A chain of `links` descriptors, each holding a list whose one object is the next.
Bytes Chain(int links) {
    Bytes bytes = {'D', 'T', 'R', 'E', 1, 0, 0, 0};
    for (int i = 0; i < links; ++i) {
        // A link is 18 bytes: a key count of 1, the key 'l   ' with type 4, a list count of 1,
        // then item kind 1 and class 'o   '. The object's own key count is the start of the next
        // link, or the four zeros at the end, which make the innermost descriptor empty. Chain(31)
        // is thus 8 + 558 + 4 = 570 bytes.
        const Bytes link = {1, 0, 0, 0, 0x20, 0x20, 0x20, 'l', 4, 1, 0, 0, 0, 1, 0x20, 0x20, 0x20, 'o'};
        bytes.insert(bytes.end(), link.begin(), link.end());
    }
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    return bytes;
}

TEST_F(HandleTest, NestingIsBoundedAlikeInToHandleAndFromHandle) {
    // The top-level descriptor is level 1 and each link adds a list and a
    // descriptor: 31 links reach level 63, 32 links level 65.
    auto build = [&](int links) {
        const DescriptorRef top = NewDescriptor();
        DescriptorRef at = top;
        for (int i = 0; i < links; ++i) {
            const ListRef list = NewList();
            const DescriptorRef next = NewDescriptor();
            ls.appendObject(list, "o   "_fcc, next);
            ds.setList(at, "l   "_fcc, list);
            // The way down goes through references fetched anew from the tree. Each is disposed of
            // once the next one is held, except top, which is the result.
            ListRef held = 0;
            ds.getList(at, "l   "_fcc, &held);
            FourCC classCode = "o   "_fcc;
            DescriptorRef nextAgain = 0;
            ls.objectAt(held, 0, &classCode, &nextAgain);
            ls.disposeList(held);
            if (at != top) ds.disposeDescriptor(at);
            at = nextAgain;
        }
        if (at != top) ds.disposeDescriptor(at);
        return top;
    };
    const DescriptorRef deepest = build(31);
    EXPECT_EQ(Pack(deepest), Chain(31));
    ds.disposeDescriptor(deepest);
    const DescriptorRef tooDeep = build(32);
    EXPECT_TRUE(Pack(tooDeep).empty());
    ds.disposeDescriptor(tooDeep);

    const DescriptorRef read = Read(Chain(31));
    EXPECT_NE(read, 0u);
    if (read != 0) ds.disposeDescriptor(read);
    EXPECT_EQ(Read(Chain(32)), 0u);
    EXPECT_EQ(Read(Chain(100000)), 0u) << "deep nesting must not exhaust the stack";
}

// Three calls give three faults: a disposed handle, null, and an address that was never a handle.
// The status is the one that malformed bytes in a live handle get, but those add no fault.
TEST_F(HandleTest, AHandleThatIsNotLiveIsAFault) {
    HostHandle handle = HandleHolding(kSmallTree);
    Dispose(handle);
    DescriptorRef d = 0xDEAD;
    EXPECT_EQ(ds.fromHandle(handle, &d), kDescriptorBadHandle);
    EXPECT_EQ(d, 0u);
    EXPECT_EQ(ds.fromHandle(nullptr, &d), kDescriptorBadHandle);
    int dummy = 0;
    EXPECT_EQ(ds.fromHandle(reinterpret_cast<HostHandle>(&dummy), &d), kDescriptorBadHandle);
    EXPECT_EQ(DescriptorFaultCount(), 3);
}

}  // namespace
}  // namespace standin
