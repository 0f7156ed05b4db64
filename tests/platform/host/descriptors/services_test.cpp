// The descriptor and list services as a plug-in uses them: values, order,
// bounds, ownership of references, faults and the failure control.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/platform/host/descriptors/services_fixture.h"

namespace standin {
namespace {

using testing_support::ServicesTest;

using Type = DescriptorValueType;

// Calls the services through their tables and checks statuses, values, fault counts and packed
// handles. A store of a list or object takes over the reference passed in, so the tests dispose
// only of references they still hold and of those a get handed out. Reading an absent key or a
// value of another type is an ordinary nonzero answer, while a bad reference or a null destination
// counts as a fault, and the exact fault counts expected here rest on that difference.
// BuildAndPack supplies the tree for the test of failing storage.
TEST_F(ServicesTest, KeysKeepTheirFirstPlaceAndAStoreReplacesTheValueThere) {
    const DescriptorRef d = NewDescriptor();
    ds.setInt32(d, "bbbb"_fcc, 1);
    ds.setDouble(d, "aaaa"_fcc, 2.5);
    ds.setText(d, "cccc"_fcc, "x");
    // This store changes the type as well as the value, and the key still has to stay second,
    // between bbbb and cccc.
    ds.setText(d, "aaaa"_fcc, "now a text");
    ds.setInt32(d, "bbbb"_fcc, 7);

    const std::vector<DescriptorKey> keys = KeysOf(d);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].key, "bbbb"_fcc);
    EXPECT_EQ(keys[0].type, Type::Int32);
    EXPECT_EQ(keys[1].key, "aaaa"_fcc);
    EXPECT_EQ(keys[1].type, Type::Text);
    EXPECT_EQ(keys[2].key, "cccc"_fcc);

    int32_t number = 0;
    char text[32];
    EXPECT_EQ(ds.getInt32(d, "bbbb"_fcc, &number), kDescriptorOk);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(ds.getText(d, "aaaa"_fcc, text, sizeof text), kDescriptorOk);
    EXPECT_STREQ(text, "now a text");
    ds.disposeDescriptor(d);
}

TEST_F(ServicesTest, ValuesComeBackExactlyAsStored) {
    const DescriptorRef d = NewDescriptor();
    // The smallest positive double becomes zero if it passes through a float, so it shows any loss
    // of precision.
    const double tiny = std::nextafter(0.0, 1.0);
    const uint8_t block[] = {0, 1, 2, 0xFF, 0x80};
    ds.setInt32(d, "int "_fcc, INT32_MIN);
    ds.setDouble(d, "dbl "_fcc, tiny);
    ds.setDouble(d, "neg0"_fcc, -0.0);
    ds.setFlag(d, "flag"_fcc, 7);
    // A two-byte UTF-8 character and a control character have to come back as the same bytes,
    // neither converted nor filtered.
    ds.setText(d, "text"_fcc, "caf\xC3\xA9 \x01");
    ds.setData(d, "data"_fcc, sizeof block, block);
    // A null pointer is accepted here because the size is 0; with a size of 4 the same pointer is
    // refused in a later test.
    ds.setData(d, "none"_fcc, 0, nullptr);

    int32_t number = 0;
    double real = 1.0;
    uint8_t flag = 0;
    char text[16];
    int32_t size = -1;
    uint8_t bytes[sizeof block] = {};
    ds.getInt32(d, "int "_fcc, &number);
    EXPECT_EQ(number, INT32_MIN);
    ds.getDouble(d, "dbl "_fcc, &real);
    EXPECT_EQ(real, tiny);
    ds.getDouble(d, "neg0"_fcc, &real);
    // -0.0 compares equal to 0.0, so only the sign bit shows that the value was kept.
    EXPECT_TRUE(std::signbit(real));
    ds.getFlag(d, "flag"_fcc, &flag);
    EXPECT_EQ(flag, 7) << "a flag is the byte stored, not a truth value";
    ds.getText(d, "text"_fcc, text, sizeof text);
    EXPECT_STREQ(text, "caf\xC3\xA9 \x01");
    ds.getDataSize(d, "data"_fcc, &size);
    EXPECT_EQ(size, 5);
    ds.getData(d, "data"_fcc, bytes);
    EXPECT_EQ(std::memcmp(bytes, block, sizeof block), 0);
    ds.getDataSize(d, "none"_fcc, &size);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(ds.getData(d, "none"_fcc, nullptr), kDescriptorOk) << "an empty block needs no buffer";
    EXPECT_EQ(DescriptorFaultCount(), 0);
    ds.disposeDescriptor(d);
}

// Each getter, given a destination of 16 bytes.
struct Getter {
    const char* name;
    // One common signature lets a single loop try all the getters, whatever type each of them
    // writes.
    std::function<ServiceStatus(const DescriptorService&, DescriptorRef, FourCC, uint8_t*)> call;
};

// Each lambda casts the byte buffer to the type its getter writes. Only getText is told the 16
// bytes; getData takes no length, so a block read through this table must itself fit in the
// buffer.
std::vector<Getter> Getters() {
    return {
        {"getInt32", [](auto& ds, auto d, auto k, uint8_t* out) { return ds.getInt32(d, k, reinterpret_cast<int32_t*>(out)); }},
        {"getDouble", [](auto& ds, auto d, auto k, uint8_t* out) { return ds.getDouble(d, k, reinterpret_cast<double*>(out)); }},
        {"getFlag", [](auto& ds, auto d, auto k, uint8_t* out) { return ds.getFlag(d, k, out); }},
        {"getText", [](auto& ds, auto d, auto k, uint8_t* out) { return ds.getText(d, k, reinterpret_cast<char*>(out), 16); }},
        {"getList", [](auto& ds, auto d, auto k, uint8_t* out) { return ds.getList(d, k, reinterpret_cast<ListRef*>(out)); }},
        {"getDataSize", [](auto& ds, auto d, auto k, uint8_t* out) { return ds.getDataSize(d, k, reinterpret_cast<int32_t*>(out)); }},
        {"getData", [](auto& ds, auto d, auto k, uint8_t* out) { return ds.getData(d, k, out); }},
    };
}

TEST_F(ServicesTest, AGetOfAnAbsentKeyOrAnotherTypeLeavesTheDestinationAndAnswersNonzero) {
    const DescriptorRef d = NewDescriptor();
    // One key of every type; each getter is tried on every key of another type.
    const uint8_t one = 1;
    ds.setInt32(d, "int "_fcc, 1);
    ds.setDouble(d, "dbl "_fcc, 1.0);
    ds.setFlag(d, "flag"_fcc, 1);
    ds.setText(d, "text"_fcc, "t");
    ds.setList(d, "list"_fcc, NewList());
    ds.setData(d, "data"_fcc, 1, &one);
    const std::array<std::pair<const char*, FourCC>, 6> ownKey = {{{"getInt32", "int "_fcc},
                                                                    {"getDouble", "dbl "_fcc},
                                                                    {"getFlag", "flag"_fcc},
                                                                    {"getText", "text"_fcc},
                                                                    {"getList", "list"_fcc},
                                                                    {"getDataSize", "data"_fcc}}};
    // Seven getters meet seven keys, which makes 49 pairs. Seven of them are a getter with its own
    // key and are skipped, so 42 calls have to fail without writing.
    for (const Getter& getter : Getters()) {
        const std::string name = getter.name;
        for (FourCC key : {"absn"_fcc, "int "_fcc, "dbl "_fcc, "flag"_fcc, "text"_fcc, "list"_fcc, "data"_fcc}) {
            // The data key has two rightful getters, getDataSize and getData, so it is handled
            // apart from the table, which pairs a getter with one key.
            const bool own = key == "data"_fcc ? (name == "getDataSize" || name == "getData")
                                               : std::any_of(ownKey.begin(), ownKey.end(), [&](auto& pair) {
                                                     return pair.first == name && pair.second == key;
                                                 });
            if (own) continue;
            uint8_t out[16];
            // A pattern other than zero also catches a getter that clears its destination before
            // it fails.
            std::memset(out, 0xA5, sizeof out);
            EXPECT_NE(getter.call(ds, d, key, out), kDescriptorOk) << name << " of " << key;
            for (uint8_t byte : out) ASSERT_EQ(byte, 0xA5) << name << " wrote into its destination for " << key;
        }
    }
    EXPECT_EQ(DescriptorFaultCount(), 0) << "an absent key or another type is an answer, not a misuse";
    ds.disposeDescriptor(d);
}

TEST_F(ServicesTest, GetTextNeverWritesMoreThanItsLengthTerminatorIncluded) {
    const DescriptorRef d = NewDescriptor();
    ds.setText(d, "Nm  "_fcc, "abcdef");
    ds.setText(d, "empt"_fcc, "");
    struct Case {
        FourCC key;
        int32_t length;
        const char* expected;
    };
    // Six letters need a length of 7: length 6 loses the last letter, length 3 leaves "ab" and
    // length 1 only the terminator. Length 40 is more than the text needs.
    for (const Case& c : {Case{"Nm  "_fcc, 1, ""}, Case{"Nm  "_fcc, 3, "ab"}, Case{"Nm  "_fcc, 6, "abcde"},
                          Case{"Nm  "_fcc, 7, "abcdef"}, Case{"Nm  "_fcc, 40, "abcdef"}, Case{"empt"_fcc, 1, ""}}) {
        char buffer[48];
        std::memset(buffer, 'Z', sizeof buffer);
        ds.getText(d, c.key, buffer, c.length);
        EXPECT_STREQ(buffer, c.expected) << "length " << c.length;
        // Only bytes from the given length on must be untouched. With length 40 those are the last
        // 8 of the 48, and what lies between the terminator and byte 40 is not checked.
        for (int i = c.length; i < static_cast<int>(sizeof buffer); ++i) {
            ASSERT_EQ(buffer[i], 'Z') << "byte " << i << " written with length " << c.length;
        }
    }
    // A length of 0 leaves no room even for the terminator, so the call has to fail without
    // writing.
    char untouched = 'Z';
    EXPECT_NE(ds.getText(d, "Nm  "_fcc, &untouched, 0), kDescriptorOk);
    EXPECT_EQ(untouched, 'Z');
    ds.disposeDescriptor(d);
}

TEST_F(ServicesTest, ListsHoldDoublesAndObjectsInOrderAndObjectAtChecksTheClass) {
    const ListRef l = NewList();
    // The object stands between two doubles, so the indexes below show that both kinds share one
    // numbering.
    ls.appendDouble(l, 0.5);
    const DescriptorRef item = NewDescriptor();
    ds.setInt32(item, "Type"_fcc, 3);
    ls.appendObject(l, "mapo"_fcc, item);
    ls.appendDouble(l, -2.0);

    int32_t count = 0;
    ls.itemCount(l, &count);
    EXPECT_EQ(count, 3);
    const std::vector<ListItemView> items = ItemsOf(l);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_FALSE(items[0].isObject);
    EXPECT_TRUE(items[1].isObject);
    EXPECT_EQ(items[1].classCode, "mapo"_fcc);

    double value = 9.0;
    EXPECT_EQ(ls.doubleAt(l, 2, &value), kDescriptorOk);
    EXPECT_EQ(value, -2.0);
    value = 9.0;
    // Index 1 holds an object, 3 is one past the end and -1 lies before the start; all three must
    // leave the 9.0 in place.
    for (int32_t index : {1, 3, -1}) {
        EXPECT_NE(ls.doubleAt(l, index, &value), kDescriptorOk) << index;
        EXPECT_EQ(value, 9.0);
    }

    DescriptorRef object = 0;
    // classCode works in both directions: it carries in the class the caller wants and comes back
    // with the class the item has.
    FourCC classCode = "mtlo"_fcc;
    EXPECT_NE(ls.objectAt(l, 1, &classCode, &object), kDescriptorOk);
    EXPECT_EQ(object, 0u) << "an item of another class gives no object";
    EXPECT_EQ(classCode, "mapo"_fcc) << "the caller learns the item's class";
    for (int32_t index : {0, 3, -1}) {
        // Set again for each index, because a failed call may have changed it, as the mismatch
        // above does.
        classCode = "mapo"_fcc;
        EXPECT_NE(ls.objectAt(l, index, &classCode, &object), kDescriptorOk) << index;
        EXPECT_EQ(object, 0u);
    }
    classCode = "mapo"_fcc;
    EXPECT_EQ(ls.objectAt(l, 1, &classCode, &object), kDescriptorOk);
    int32_t type = 0;
    ds.getInt32(object, "Type"_fcc, &type);
    EXPECT_EQ(type, 3);
    // objectAt handed out a reference of its own, which disposing of the list would not give back.
    ds.disposeDescriptor(object);
    ls.disposeList(l);
    EXPECT_EQ(DescriptorFaultCount(), 0);
}

TEST_F(ServicesTest, StoredListsAndObjectsBelongToTheirContainerAndGetsHandOutReferencesOfTheirOwn) {
    const DescriptorRef top = NewDescriptor();
    const ListRef list = NewList();
    const DescriptorRef child = NewDescriptor();
    ds.setText(child, "Nm  "_fcc, "child");
    ls.appendObject(list, "msho"_fcc, child);
    ds.setList(top, "mshl"_fcc, list);
    // Of the three references created, only top is still the test's to dispose of.
    EXPECT_EQ(LiveReferenceCount(), 1) << "setList and appendObject took their references over";

    // A reference given up is stale from then on.
    EXPECT_EQ(ds.disposeDescriptor(child), kDescriptorBadReference);
    EXPECT_EQ(ls.disposeList(list), kDescriptorBadReference);
    EXPECT_EQ(DescriptorFaultCount(), 2);
    EXPECT_NE(LastDescriptorFault().find("stale"), std::string::npos) << LastDescriptorFault();

    // list went stale when it was stored, so reading the list again takes a new reference from
    // getList.
    ListRef got = 0;
    ds.getList(top, "mshl"_fcc, &got);
    ASSERT_NE(got, 0u);
    EXPECT_NE(got, list) << "references are never reused";
    DescriptorRef object = 0;
    FourCC classCode = "msho"_fcc;
    ls.objectAt(got, 0, &classCode, &object);
    // The three are top, got and object. The last two were each handed out by a get and need their
    // own disposal.
    EXPECT_EQ(LiveReferenceCount(), 3);

    // What a get handed out stays readable after its container is gone.
    ds.disposeDescriptor(top);
    char name[8] = {};
    ds.getText(object, "Nm  "_fcc, name, sizeof name);
    EXPECT_STREQ(name, "child");
    int32_t count = 0;
    ls.itemCount(got, &count);
    EXPECT_EQ(count, 1);
    ds.disposeDescriptor(object);
    ls.disposeList(got);
}

TEST_F(ServicesTest, AStoreThatWouldShareANodeOrMakeACycleIsRefusedAndTheTreeMakesNoHandle) {
    // A list that another descriptor holds already.
    const DescriptorRef first = NewDescriptor();
    // The new list's reference goes straight to first, so getList is the way to reach that same
    // list again.
    ds.setList(first, "lst "_fcc, NewList());
    ListRef shared = 0;
    ds.getList(first, "lst "_fcc, &shared);
    const DescriptorRef second = NewDescriptor();
    // shared is not disposed of further down: setList takes the reference over even when it
    // refuses the store, and teardown would otherwise find it live.
    EXPECT_EQ(ds.setList(second, "lst "_fcc, shared), kDescriptorBadArgument);
    EXPECT_TRUE(KeysOf(second).empty());

    // A descriptor appended to a list inside its own tree.
    const ListRef inner = NewList();
    const DescriptorRef outer = NewDescriptor();
    ds.setList(outer, "in  "_fcc, inner);
    ListRef innerAgain = 0;
    ds.getList(outer, "in  "_fcc, &innerAgain);
    // outer already holds this list, so storing outer in it would make the tree contain itself,
    // and a walk down it would not end.
    EXPECT_EQ(ls.appendObject(innerAgain, "loop"_fcc, outer), kDescriptorBadArgument);
    EXPECT_EQ(DescriptorFaultCount(), 2);

    // A starting value other than null shows that a failing toHandle clears the destination and
    // does not just leave it alone.
    HostHandle handle = reinterpret_cast<HostHandle>(1);
    EXPECT_NE(ds.toHandle(second, &handle), kDescriptorOk);
    EXPECT_EQ(handle, nullptr) << "a tree with a refused store is not what its builder meant";
    ds.disposeDescriptor(first);
    ds.disposeDescriptor(second);
    ls.disposeList(innerAgain);
    // `outer` was given up to appendObject, refused or not.
    EXPECT_EQ(ds.disposeDescriptor(outer), kDescriptorBadReference);
}

TEST_F(ServicesTest, BadReferencesAreFaultsThatEveryEntryAnswersWithAnError) {
    const DescriptorRef disposed = NewDescriptor();
    ds.disposeDescriptor(disposed);
    const ListRef list = NewList();
    const DescriptorRef descriptor = NewDescriptor();
    // These destinations start with known values, so that a write by a refused call shows in the
    // checks after the loop.
    int32_t number = 5;
    double real = 5.0;
    uint8_t byte = 5;
    char text[4] = "abc";
    ListRef got = 5;
    HostHandle handle = nullptr;
    FourCC classCode = "cls "_fcc;
    DescriptorRef object = 5;
    // Each call takes a descriptor and a list reference and uses only the one its service needs,
    // so a single table can cover both services.
    const std::vector<std::pair<const char*, std::function<ServiceStatus(DescriptorRef, ListRef)>>> calls = {
        {"disposeDescriptor", [&](DescriptorRef d, ListRef) { return ds.disposeDescriptor(d); }},
        {"containsKey", [&](DescriptorRef d, ListRef) { return ds.containsKey(d, "k   "_fcc, &byte); }},
        {"setInt32", [&](DescriptorRef d, ListRef) { return ds.setInt32(d, "k   "_fcc, 1); }},
        {"setDouble", [&](DescriptorRef d, ListRef) { return ds.setDouble(d, "k   "_fcc, 1.0); }},
        {"setText", [&](DescriptorRef d, ListRef) { return ds.setText(d, "k   "_fcc, "t"); }},
        {"setFlag", [&](DescriptorRef d, ListRef) { return ds.setFlag(d, "k   "_fcc, 1); }},
        {"setData", [&](DescriptorRef d, ListRef) { return ds.setData(d, "k   "_fcc, 1, text); }},
        {"getInt32", [&](DescriptorRef d, ListRef) { return ds.getInt32(d, "k   "_fcc, &number); }},
        {"getDouble", [&](DescriptorRef d, ListRef) { return ds.getDouble(d, "k   "_fcc, &real); }},
        {"getFlag", [&](DescriptorRef d, ListRef) { return ds.getFlag(d, "k   "_fcc, &byte); }},
        {"getText", [&](DescriptorRef d, ListRef) { return ds.getText(d, "k   "_fcc, text, 4); }},
        {"getList", [&](DescriptorRef d, ListRef) { return ds.getList(d, "k   "_fcc, &got); }},
        {"getDataSize", [&](DescriptorRef d, ListRef) { return ds.getDataSize(d, "k   "_fcc, &number); }},
        {"getData", [&](DescriptorRef d, ListRef) { return ds.getData(d, "k   "_fcc, text); }},
        {"toHandle", [&](DescriptorRef d, ListRef) { return ds.toHandle(d, &handle); }},
        {"disposeList", [&](DescriptorRef, ListRef l) { return ls.disposeList(l); }},
        {"itemCount", [&](DescriptorRef, ListRef l) { return ls.itemCount(l, &number); }},
        {"appendDouble", [&](DescriptorRef, ListRef l) { return ls.appendDouble(l, 1.0); }},
        {"doubleAt", [&](DescriptorRef, ListRef l) { return ls.doubleAt(l, 0, &real); }},
        {"objectAt", [&](DescriptorRef, ListRef l) { return ls.objectAt(l, 0, &classCode, &object); }},
    };
    // A stale reference, one never handed out, 0, and one of the other kind.
    const std::vector<std::pair<DescriptorRef, ListRef>> bad = {
        {disposed, disposed}, {0xFFFF0000u, 0xFFFF0000u}, {0, 0}, {list, descriptor}};
    int64_t faults = 0;
    for (const auto& [name, call] : calls) {
        // Twenty calls with four bad pairs make 80 calls, and each must add exactly one fault.
        // Checking the count after every call shows which one added none or too many.
        for (const auto& [d, l] : bad) {
            EXPECT_EQ(call(d, l), kDescriptorBadReference) << name << " with " << d << "/" << l;
            EXPECT_EQ(DescriptorFaultCount(), ++faults) << name;
        }
    }
    EXPECT_EQ(number, 5);
    EXPECT_EQ(real, 5.0);
    EXPECT_EQ(byte, 0) << "containsKey answers absent for a bad reference";
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(got, 5u);
    EXPECT_EQ(object, 5u);
    EXPECT_EQ(handle, nullptr);
    // The two live ones are list and descriptor. Both were also passed to the dispose call of the
    // other service, so this shows that a reference of the wrong kind is not released by it.
    EXPECT_EQ(LiveReferenceCount(), 2);
    ds.disposeDescriptor(descriptor);
    ls.disposeList(list);
}

TEST_F(ServicesTest, EveryEntryWithoutANameReportsItsCallAsAFault) {
    // The named positions, from the services' description.
    const std::set<int> descriptorNamed = {0, 1, 4, 9, 10, 12, 13, 14, 22, 23, 26, 27, 28, 39, 40, 43, 44, 45};
    const std::set<int> listNamed = {0, 1, 3, 5, 10, 18, 24};
    auto check = [](const void* table, int entries, const std::set<int>& named) {
        // The entries have different function types, so the table is copied as bytes into an array
        // of one pointer type, where the index is the entry's position.
        UnnamedEntry routines[64];
        // The copy below must not run past the 64 slots. ASSERT_LE returns from the lambda only,
        // so the test goes on to the other table.
        ASSERT_LE(entries, 64);
        std::memcpy(routines, table, entries * sizeof(UnnamedEntry));
        for (int position = 0; position < entries; ++position) {
            ASSERT_NE(routines[position], nullptr) << position;
            // A named entry expects arguments, and calling it through this argument-less type
            // would be undefined behaviour.
            if (named.count(position) != 0) continue;
            const int64_t before = DescriptorFaultCount();
            EXPECT_EQ(routines[position](), kDescriptorUnnamedEntry) << position;
            EXPECT_EQ(DescriptorFaultCount(), before + 1) << position;
            EXPECT_NE(LastDescriptorFault().find("entry " + std::to_string(position)), std::string::npos);
        }
    };
    check(&ds, kDescriptorServiceEntries, descriptorNamed);
    check(&ls, kListServiceEntries, listNamed);
    // 28 unnamed descriptor entries and 18 unnamed list entries give 46 faults. The literal sizes
    // also make the test fail when a table grows or an entry gains a name.
    EXPECT_EQ(DescriptorFaultCount(), (46 - 18) + (25 - 7));
}

TEST_F(ServicesTest, NullDestinationsAndBadLengthsAreFaultsThatStoreNothing) {
    const DescriptorRef d = NewDescriptor();
    EXPECT_EQ(ds.newDescriptor(nullptr), kDescriptorBadArgument);
    EXPECT_EQ(ls.newList(nullptr), kDescriptorBadArgument);
    EXPECT_EQ(ds.setText(d, "text"_fcc, nullptr), kDescriptorBadArgument);
    EXPECT_EQ(ds.setData(d, "data"_fcc, -1, "x"), kDescriptorBadArgument);
    EXPECT_EQ(ds.setData(d, "data"_fcc, 4, nullptr), kDescriptorBadArgument);
    EXPECT_EQ(ds.containsKey(d, "data"_fcc, nullptr), kDescriptorBadArgument);
    EXPECT_EQ(ds.toHandle(d, nullptr), kDescriptorBadArgument);
    EXPECT_EQ(ds.fromHandle(nullptr, nullptr), kDescriptorBadArgument);
    // One fault for each of the eight calls above.
    EXPECT_EQ(DescriptorFaultCount(), 8);
    // The three refused stores must not leave even an empty key behind.
    EXPECT_TRUE(KeysOf(d).empty());
    ds.disposeDescriptor(d);
}

// Builds a small tree of every kind of store and turns it into a handle;
// null when the services made none.
HostHandle BuildAndPack(const DescriptorService& ds, const ListService& ls) {
    // No status is checked in this function. When newDescriptor or newList fails, the reference
    // stays 0 and the calls that use it fail in turn, so a failure shows only in the null handle
    // at the end.
    DescriptorRef top = 0;
    ds.newDescriptor(&top);
    ds.setInt32(top, "VrsM"_fcc, 1);
    ds.setText(top, "GRNm"_fcc, "scene");
    ListRef meshes = 0;
    ls.newList(&meshes);
    DescriptorRef mesh = 0;
    ds.newDescriptor(&mesh);
    const double vertices[3] = {1, 2, 3};
    ds.setData(mesh, "verl"_fcc, sizeof vertices, vertices);
    ListRef matrix = 0;
    ls.newList(&matrix);
    for (int i = 0; i < 16; ++i) ls.appendDouble(matrix, i);
    // matrix, like mesh and meshes below, is not disposed of even if its store fails, because the
    // store takes the reference either way. The failure test relies on this when it expects no
    // live reference after each run.
    ds.setList(mesh, "Mtrx"_fcc, matrix);
    ds.setFlag(mesh, "hmat"_fcc, 1);
    ls.appendObject(meshes, "msho"_fcc, mesh);
    ds.setList(top, "mshl"_fcc, meshes);
    ds.setDouble(top, "Gfps"_fcc, 30.0);
    HostHandle handle = nullptr;
    ds.toHandle(top, &handle);
    // The handle does not take the place of the reference: top is disposed of whether or not
    // toHandle produced anything.
    ds.disposeDescriptor(top);
    return handle;
}

TEST_F(ServicesTest, UnderTheFailureControlAHandleIsEitherTheWholeTreeOrNone) {
    // A first build without failures supplies both the bytes of the whole tree and the number of
    // storage calls it takes.
    HostHandle whole = BuildAndPack(ds, ls);
    ASSERT_NE(whole, nullptr);
    const std::vector<uint8_t> expected = BytesOf(whole);
    Dispose(whole);
    const int64_t calls = DescriptorStorageCalls();
    ASSERT_GT(calls, 20);

    // A host that stays out of memory, and one that fails a single call.
    for (int64_t failures : {-1, 1}) {
        // With allowed at 0 the first storage call fails, and with calls - 1 the last one does, so
        // every storage call of the build is made to fail once in each mode.
        for (int64_t allowed = 0; allowed < calls; ++allowed) {
            ResetDescriptorServices();
            FailDescriptorStorageAfter(allowed, failures);
            HostHandle handle = BuildAndPack(ds, ls);
            // The single failure is the harder case: later calls succeed again, so the services
            // have to remember that a store was lost and refuse to pack an incomplete tree.
            EXPECT_EQ(handle, nullptr) << "a handle although call " << allowed << " failed (" << failures << ")";
            if (handle != nullptr) Dispose(handle);
            EXPECT_EQ(LiveReferenceCount(), 0) << "failing call " << allowed;
        }
    }
    ResetDescriptorServices();
    // Allowing exactly as many calls as the build makes puts the failure just past its end, so the
    // handle must be complete. This confirms that the loop above stopped at the right number.
    FailDescriptorStorageAfter(calls);
    HostHandle handle = BuildAndPack(ds, ls);
    ASSERT_NE(handle, nullptr);
    // Equal bytes also show that the failing runs left nothing behind that changes a later handle.
    EXPECT_EQ(BytesOf(handle), expected);
    Dispose(handle);
}

TEST_F(ServicesTest, TheEndOfAnOpenReportsReferencesLeftLiveAndMisuses) {
    std::vector<std::string> faults;
    ReportDescriptorServices(faults);
    EXPECT_TRUE(faults.empty());

    const DescriptorRef kept = NewDescriptor();
    ds.disposeDescriptor(kept);
    // The second disposal is the misuse to be reported; the first was in order.
    ds.disposeDescriptor(kept);
    const ListRef leaked = NewList();
    ReportDescriptorServices(faults);
    // One entry is for the live list and one for the repeated disposal, and the live references
    // come first.
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_NE(faults[0].find("1 descriptor or list reference(s) still live"), std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("disposeDescriptor"), std::string::npos) << faults[1];
    // Reporting does not release anything, so the list is disposed of here, before teardown counts
    // live references.
    ls.disposeList(leaked);
}

}  // namespace
}  // namespace standin
