/*
 * Ties the scene writer and reader to the host's descriptor services for tests. SetUp clears the
 * services and notes how many handles are live; the helpers make or fetch host objects, record a
 * test failure if none came back, and put the others on the fixture's lists. TearDown releases
 * those lists and only then checks that nothing is left over, so a test must not release what a
 * helper gave it.
 */
#include "tests/descriptor/descriptor_fixture.h"

#include <cstring>
#include <string>

#include "descriptor/descriptor_reader.h"
#include "descriptor/descriptor_writer.h"
#include "platform/host/stores/handles.h"
#include "tests/common/failing_alloc.h"
#include "tests/common/scene_compare.h"

void ExpectSameScene(const Scene& expected, const Scene& actual) {
    EXPECT_EQ(SceneDifference(expected, actual), "");
}

std::vector<KeySpec> KeysOfTree(DescriptorRef descriptor) {
    std::vector<KeySpec> keys;
    for (const standin::DescriptorKey& key : standin::KeysOf(descriptor)) keys.push_back({key.key, key.type});
    return keys;
}

// The highest byte comes first: 0x6D73686C gives "mshl".
std::string CodeText(FourCC code) {
    return {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
            static_cast<char>(code)};
}

// GoogleTest finds this overload by the argument's type and uses it when a comparison of keys
// fails.
void PrintTo(const KeySpec& key, std::ostream* out) {
    *out << "'" << CodeText(key.key) << "' type " << static_cast<int>(key.type);
}

void DescriptorTest::SetUp() {
    standin::ResetDescriptorServices();
    failing_alloc::Reset();
    handlesAtStart_ = standin::LiveHandleCount();
}

// Simulated failures are switched off first, so that they cannot disturb the cleanup. The counts
// come last, since everything still on the lists would show up as left behind.
void DescriptorTest::TearDown() {
    failing_alloc::Reset();
    standin::FailDescriptorStorageAfter(-1);
    for (Scene* scene : scenes_) FreeScene(scene);
    for (DescriptorRef d : descriptors_) ds.disposeDescriptor(d);
    for (ListRef l : lists_) ls.disposeList(l);
    for (HostHandle h : handles_) standin::DisposeHandle(reinterpret_cast<HostHandle>(h));
    EXPECT_EQ(standin::LiveReferenceCount(), 0) << "references left behind";
    EXPECT_EQ(standin::LiveHandleCount(), handlesAtStart_) << "handles left behind";
    if (!faultsExpected) {
        EXPECT_EQ(standin::DescriptorFaultCount(), 0) << standin::LastDescriptorFault();
    }
}

HostHandle DescriptorTest::Write(const Scene* scene) {
    HostHandle handle = nullptr;
    EXPECT_EQ(WriteSceneDescriptor(&ds, &ls, scene, &handle), 1);
    EXPECT_NE(handle, nullptr);
    return Keep(handle);
}

// A failed expectation does not stop the test, so the caller can get null here and must allow for
// it before using the scene.
Scene* DescriptorTest::Read(HostHandle handle) {
    Scene* scene = nullptr;
    EXPECT_EQ(ReadSceneDescriptor(&ds, &ls, handle, &scene), 1);
    EXPECT_NE(scene, nullptr);
    if (scene != nullptr) scenes_.push_back(scene);
    return scene;
}

DescriptorRef DescriptorTest::TreeOf(HostHandle handle) {
    DescriptorRef top = 0;
    ds.fromHandle(handle, &top);
    EXPECT_NE(top, 0u);
    if (top != 0) descriptors_.push_back(top);
    return top;
}

ListRef DescriptorTest::ListAt(DescriptorRef descriptor, FourCC key) {
    ListRef list = 0;
    ds.getList(descriptor, key, &list);
    EXPECT_NE(list, 0u) << "no list under '" << CodeText(key) << "'";
    if (list != 0) lists_.push_back(list);
    return list;
}

DescriptorRef DescriptorTest::ObjectAt(ListRef list, int32_t index, FourCC classCode) {
    // The service takes the class code by pointer and may write to it, so it gets a copy, and the
    // message below still names the class asked for.
    FourCC found = classCode;
    DescriptorRef object = 0;
    ls.objectAt(list, index, &found, &object);
    EXPECT_NE(object, 0u) << "no '" << CodeText(classCode) << "' object at " << index;
    if (object != 0) descriptors_.push_back(object);
    return object;
}

// The handle is released separately from the tree, which stays with whoever holds `top`.
HostHandle DescriptorTest::HandleOf(DescriptorRef top) {
    HostHandle handle = nullptr;
    ds.toHandle(top, &handle);
    EXPECT_NE(handle, nullptr);
    return Keep(handle);
}

// Null is passed through but not listed, so TearDown disposes only of real handles. Keeping the
// same handle twice would dispose of it twice.
HostHandle DescriptorTest::Keep(HostHandle handle) {
    if (handle != nullptr) handles_.push_back(handle);
    return handle;
}
