#include "tests/scene_descriptor/descriptor_fixture.h"

#include <cstring>
#include <string>

#include "platform/host/handles.h"
#include "scene/descriptor_reader.h"
#include "scene/descriptor_writer.h"
#include "tests/support/failing_alloc.h"

namespace {

// Copies both records, clears the members that hold addresses, and compares
// the rest byte for byte.
template <class Record, class... Member>
void ExpectSameBytes(const Record& expected, const Record& actual, const char* what, Member Record::*... pointers) {
    // Working on copies leaves the caller's records with their pointers, which the array and list
    // comparisons still need.
    Record a = expected;
    Record b = actual;
    ((a.*pointers = nullptr, b.*pointers = nullptr), ...);
    const auto* x = reinterpret_cast<const unsigned char*>(&a);
    const auto* y = reinterpret_cast<const unsigned char*>(&b);
    // Each byte of the record counts, including what follows the terminator in a name array. Only
    // the first difference is reported, to keep one bad record from flooding the output.
    for (std::size_t i = 0; i < sizeof(Record); ++i) {
        if (x[i] != y[i]) {
            ADD_FAILURE() << what << " differs first at byte " << i;
            return;
        }
    }
}

void ExpectSameArray(const void* expected, const void* actual, int64_t bytes, const char* what) {
    // An empty array must come back as null, not as an empty block. Above zero, `expected` is read
    // without a null check, so a positive count needs an array behind it.
    if (bytes <= 0) {
        EXPECT_EQ(actual, nullptr) << what;
        return;
    }
    ASSERT_NE(actual, nullptr) << what;
    EXPECT_EQ(std::memcmp(expected, actual, static_cast<std::size_t>(bytes)), 0) << what;
}

void ExpectSameMesh(const Mesh& e, const Mesh& a) {
    ExpectSameBytes(e, a, "mesh", &Mesh::next, &Mesh::vertices, &Mesh::uvs, &Mesh::faces, &Mesh::lineColors,
                    &Mesh::lineFlags, &Mesh::lineMaterials, &Mesh::normals, &Mesh::vertexNormals);
    // The counts themselves were compared as bytes of the record above. Widening to 64 bits before
    // multiplying keeps large counts from overflowing: 600,000,000 entries of 4 bytes exceed a
    // 32-bit int.
    ExpectSameArray(e.vertices, a.vertices, e.vertexCount * int64_t{sizeof(Vec3)}, "vertices");
    ExpectSameArray(e.uvs, a.uvs, e.uvCount * int64_t{sizeof(Vec2)}, "uvs");
    ExpectSameArray(e.normals, a.normals, e.normalCount * int64_t{sizeof(Vec3)}, "normals");
    ExpectSameArray(e.vertexNormals, a.vertexNormals, e.vertexNormalCount * int64_t{sizeof(Vec3)}, "vertexNormals");
    ExpectSameArray(e.lineColors, a.lineColors, e.lineCount * int64_t{sizeof(Vec3)}, "lineColors");
    ExpectSameArray(e.lineFlags, a.lineFlags, e.lineCount * int64_t{sizeof(Vec3)}, "lineFlags");
    ExpectSameArray(e.lineMaterials, a.lineMaterials, e.lineCount * int64_t{sizeof(int32_t)}, "lineMaterials");
    // A read mesh without faces must not pass for one with them.
    if (e.faceCount <= 0 || e.faces == nullptr) {
        // This also covers a mesh that claims faces but has no array: its faceCount must survive,
        // yet no faces may appear.
        EXPECT_EQ(a.faces, nullptr) << "faces added";
        return;
    }
    // ADD_FAILURE does not leave the function, so the return is what keeps the loop from reading
    // through null.
    if (a.faces == nullptr) {
        ADD_FAILURE() << "faces missing";
        return;
    }
    for (int32_t i = 0; i < e.faceCount; ++i) {
        const Face& x = e.faces[i];
        const Face& y = a.faces[i];
        SCOPED_TRACE("face " + std::to_string(i));
        EXPECT_EQ(x.cornerCount, y.cornerCount);
        EXPECT_EQ(x.faceKind, y.faceKind);
        EXPECT_EQ(x.faceMode, y.faceMode);
        EXPECT_EQ(x.materialIndex, y.materialIndex);
        EXPECT_EQ(x.reserved, y.reserved);
        // One length serves all four index lists: 3 corners make 12 bytes in each. A face without
        // corners must have four null lists.
        const int64_t bytes = x.cornerCount * int64_t{sizeof(int32_t)};
        ExpectSameArray(x.vertexIndices, y.vertexIndices, bytes, "vertexIndices");
        ExpectSameArray(x.normalIndices, y.normalIndices, bytes, "normalIndices");
        ExpectSameArray(x.uvIndices, y.uvIndices, bytes, "uvIndices");
        ExpectSameArray(x.extraIndices, y.extraIndices, bytes, "extraIndices");
    }
}

void ExpectSameTracks(const AnimTrack* e, const AnimTrack* a) {
    for (; e != nullptr && a != nullptr; e = e->next, a = a->next) {
        SCOPED_TRACE(e->name);
        ExpectSameBytes(*e, *a, "track", &AnimTrack::next, &AnimTrack::keys);
        ExpectSameArray(e->keys, a->keys, e->keyCount * int64_t{sizeof(AnimKey)}, "keys");
    }
    // The loop stops at the shorter list, so both pointers are null here only when the lengths
    // match.
    EXPECT_EQ(e == nullptr, a == nullptr) << "track lists of different lengths";
}

void ExpectSameNode(const AnimNode& e, const AnimNode& a) {
    ExpectSameBytes(e, a, "node", &AnimNode::next, &AnimNode::positionTrack, &AnimNode::rotationTrack,
                    &AnimNode::scaleTrack, &AnimNode::colorTrack, &AnimNode::fovTrack, &AnimNode::hotspotTrack,
                    &AnimNode::falloffTrack, &AnimNode::rollTrack, &AnimNode::hideTrack, &AnimNode::morphTrack);
    // These must be the same ten lists whose heads were cleared above; one left out here would be
    // ignored altogether.
    for (AnimTrack* AnimNode::*list : {&AnimNode::positionTrack, &AnimNode::rotationTrack, &AnimNode::scaleTrack,
                                       &AnimNode::colorTrack, &AnimNode::fovTrack, &AnimNode::hotspotTrack,
                                       &AnimNode::falloffTrack, &AnimNode::rollTrack, &AnimNode::hideTrack,
                                       &AnimNode::morphTrack}) {
        ExpectSameTracks(e.*list, a.*list);
    }
}

// Walks two lists side by side.
template <class Record, class Compare>
void ExpectSameList(const Record* e, const Record* a, const char* what, Compare compare) {
    int index = 0;
    for (; e != nullptr && a != nullptr; e = e->next, a = a->next, ++index) {
        SCOPED_TRACE(std::string(what) + " " + std::to_string(index));
        compare(*e, *a);
    }
    // `index` is now the number of pairs compared. With 3 expected records and 2 actual ones, `e`
    // still points at the third and the message says missing after 2.
    EXPECT_EQ(e, nullptr) << what << ": records missing after " << index;
    EXPECT_EQ(a, nullptr) << what << ": records added after " << index;
}

}  // namespace

void ExpectSameScene(const Scene& expected, const Scene& actual) {
    // Clearing a list head here hides it from the byte comparison, so each one needs its own
    // ExpectSameList call below.
    ExpectSameBytes(expected, actual, "scene", &Scene::lights, &Scene::cameras, &Scene::meshes, &Scene::materials,
                    &Scene::animNodes);
    ExpectSameList(expected.lights, actual.lights, "light",
                   [](const Light& e, const Light& a) { ExpectSameBytes(e, a, "light", &Light::next); });
    ExpectSameList(expected.cameras, actual.cameras, "camera",
                   [](const Camera& e, const Camera& a) { ExpectSameBytes(e, a, "camera", &Camera::next); });
    ExpectSameList(expected.meshes, actual.meshes, "mesh", ExpectSameMesh);
    ExpectSameList(expected.materials, actual.materials, "material",
                   [](const Material& e, const Material& a) { ExpectSameBytes(e, a, "material", &Material::next); });
    ExpectSameList(expected.animNodes, actual.animNodes, "node", ExpectSameNode);
}

std::vector<KeySpec> KeysOfTree(DescriptorRef descriptor) {
    std::vector<KeySpec> keys;
    for (const standin::DescriptorKey& key : standin::KeysOf(descriptor)) keys.push_back({key.key, key.type});
    return keys;
}

// The highest byte comes first: 0x4D657368 gives "Mesh". The result has four characters even when
// a byte is zero.
std::string CodeText(FourCC code) {
    return {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
            static_cast<char>(code)};
}

// GoogleTest finds this overload by argument-dependent lookup and uses it to print keys in failed
// comparisons.
void PrintTo(const KeySpec& key, std::ostream* out) {
    *out << "'" << CodeText(key.key) << "' type " << static_cast<int>(key.type);
}

void DescriptorTest::SetUp() {
    standin::ResetDescriptorServices();
    failing_alloc::Reset();
    // Taken after the resets, this is the baseline for the leak check, so handles that already
    // existed are not blamed on the test.
    handlesAtStart_ = standin::LiveHandleCount();
}

void DescriptorTest::TearDown() {
    // Injected allocation failures end before the cleanup, so that they cannot disturb the
    // releases below.
    failing_alloc::Reset();
    standin::FailDescriptorStorageAfter(-1);
    for (Scene* scene : scenes_) FreeScene(scene);
    for (DescriptorRef d : descriptors_) ds.disposeDescriptor(d);
    for (ListRef l : lists_) ls.disposeList(l);
    for (HostHandle h : handles_) standin::DisposeHandle(reinterpret_cast<HostHandle>(h));
    EXPECT_EQ(standin::LiveReferenceCount(), 0) << "references left behind";
    EXPECT_EQ(standin::LiveHandleCount(), handlesAtStart_) << "handles left behind";
    // A test that provokes faults on purpose sets `faultsExpected`; the leak checks above still
    // apply to it.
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

Scene* DescriptorTest::Read(HostHandle handle) {
    Scene* scene = nullptr;
    EXPECT_EQ(ReadSceneDescriptor(&ds, &ls, handle, &scene), 1);
    EXPECT_NE(scene, nullptr);
    // A scene is recorded even if the reader's result was not 1, so a failed expectation does not
    // leak it as well.
    if (scene != nullptr) scenes_.push_back(scene);
    return scene;
}

DescriptorRef DescriptorTest::TreeOf(HostHandle handle) {
    DescriptorRef top = 0;
    // Success is judged by the reference alone; on failure the caller gets 0.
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
    // The call takes the class by address, so it gets a copy and `classCode` stays intact for the
    // failure message.
    FourCC found = classCode;
    DescriptorRef object = 0;
    ls.objectAt(list, index, &found, &object);
    EXPECT_NE(object, 0u) << "no '" << CodeText(classCode) << "' object at " << index;
    if (object != 0) descriptors_.push_back(object);
    return object;
}

// Only the new handle is recorded; `top` still belongs to whoever obtained it.
HostHandle DescriptorTest::HandleOf(DescriptorRef top) {
    HostHandle handle = nullptr;
    ds.toHandle(top, &handle);
    EXPECT_NE(handle, nullptr);
    return Keep(handle);
}

// Pass each handle once, since TearDown disposes of every entry. Null is returned but not
// recorded, which lets callers pass on a failed result unchecked.
HostHandle DescriptorTest::Keep(HostHandle handle) {
    if (handle != nullptr) handles_.push_back(handle);
    return handle;
}
