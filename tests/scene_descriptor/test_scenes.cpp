/*
 * Builds the scenes that the descriptor tests share, compares them, and implements their fixture.
 * The Rich builders fill zeroed records with numbers that run on from a seed, and RichScene links
 * such records into one scene. ExpectSameScene clears the addresses in copies of two records,
 * compares the remaining bytes, and follows the lists in pairs. The fixture's Write and Read pass
 * scenes through a handle and keep what they make; TearDown releases it before counting leftovers,
 * so a test mustn't free it itself.
 */
#include "tests/scene_descriptor/test_scenes.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host/handles.h"
#include "scene/alloc_block.h"
#include "scene/descriptor_reader.h"
#include "scene/descriptor_writer.h"
#include "scene/scene_lists.h"
#include "tests/support/failing_alloc.h"

namespace {

// Distinct values in a fixed sequence per seed.
class Values {
public:
    // Seeds start 1000 apart, so records of different seeds share no numbers as long as the steps
    // drawn for one record add up to less than 1000.
    explicit Values(int seed) : next_(seed * 1000.0) {}
    // Seed 1 gives 1000.375, 1000.75 and so on. The step is a multiple of 1/8, so the sums stay
    // exact in a double.
    double D() { return next_ += 0.375; }
    // Moves on by a whole 1.0 before cutting the fraction, so calls in a row don't repeat an
    // integer: 1000.375 becomes 1001.375 and gives 1001, then 1002.
    int32_t I() { return static_cast<int32_t>(next_ += 1.0); }
    Vec3 V() { return {D(), D(), D()}; }
    Rgb C() { return {D(), D(), D()}; }

private:
    double next_;
};

template <class Record>
Record* Named(const char* prefix, int seed) {
    auto* record = static_cast<Record*>(AllocZeroed(sizeof(Record)));
    std::snprintf(record->name, sizeof record->name, "%s %d", prefix, seed);
    return record;
}

template <class T>
T* Array(int32_t count) {
    return static_cast<T*>(AllocZeroed(sizeof(T) * static_cast<std::size_t>(count)));
}

// Copies both records, clears the members that hold addresses, and compares
// the rest byte for byte.
template <class Record, class... Member>
void ExpectSameBytes(const Record& expected, const Record& actual, const char* what, Member Record::*... pointers) {
    // Works on copies, so that the addresses can be cleared without harm to the scenes. What is
    // left is compared as bytes, so text after a name's terminator counts too, and 0.0 differs
    // from -0.0.
    Record a = expected;
    Record b = actual;
    ((a.*pointers = nullptr, b.*pointers = nullptr), ...);
    const auto* x = reinterpret_cast<const unsigned char*>(&a);
    const auto* y = reinterpret_cast<const unsigned char*>(&b);
    for (std::size_t i = 0; i < sizeof(Record); ++i) {
        if (x[i] != y[i]) {
            ADD_FAILURE() << what << " differs first at byte " << i;
            return;
        }
    }
}

// For a size of zero or less the array read back has to be null, even if the expected one isn't.
// Otherwise the expected array must really hold that many bytes, as it is read without a check.
void ExpectSameArray(const void* expected, const void* actual, int64_t bytes, const char* what) {
    if (bytes <= 0) {
        EXPECT_EQ(actual, nullptr) << what;
        return;
    }
    ASSERT_NE(actual, nullptr) << what;
    EXPECT_EQ(std::memcmp(expected, actual, static_cast<std::size_t>(bytes)), 0) << what;
}

void ExpectSameMesh(const Mesh& e, const Mesh& a) {
    // The counts stay in the byte comparison; the addresses named here would differ between two
    // equal scenes. A new array member has to be named here and compared below as well.
    ExpectSameBytes(e, a, "mesh", &Mesh::next, &Mesh::vertices, &Mesh::uvs, &Mesh::faces, &Mesh::lineColors,
                    &Mesh::lineFlags, &Mesh::lineMaterials, &Mesh::normals, &Mesh::vertexNormals);
    // The int64_t factor keeps the product from overflowing 32 bits: 100,000,000 vertices of 24
    // bytes are 2,400,000,000 bytes.
    ExpectSameArray(e.vertices, a.vertices, e.vertexCount * int64_t{sizeof(Vec3)}, "vertices");
    ExpectSameArray(e.uvs, a.uvs, e.uvCount * int64_t{sizeof(Vec2)}, "uvs");
    ExpectSameArray(e.normals, a.normals, e.normalCount * int64_t{sizeof(Vec3)}, "normals");
    ExpectSameArray(e.vertexNormals, a.vertexNormals, e.vertexNormalCount * int64_t{sizeof(Vec3)}, "vertexNormals");
    ExpectSameArray(e.lineColors, a.lineColors, e.lineCount * int64_t{sizeof(Vec3)}, "lineColors");
    ExpectSameArray(e.lineFlags, a.lineFlags, e.lineCount * int64_t{sizeof(Vec3)}, "lineFlags");
    ExpectSameArray(e.lineMaterials, a.lineMaterials, e.lineCount * int64_t{sizeof(int32_t)}, "lineMaterials");
    if (e.faceCount == 0 || a.faces == nullptr) {
        EXPECT_EQ(a.faces, nullptr);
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
        // All four arrays of a face share its corner count. With no corners the size is 0, and
        // each array has to be null.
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
    // The loop stops at the end of the shorter list, so this passes only if both ended together.
    EXPECT_EQ(e == nullptr, a == nullptr) << "track lists of different lengths";
}

void ExpectSameNode(const AnimNode& e, const AnimNode& a) {
    ExpectSameBytes(e, a, "node", &AnimNode::next, &AnimNode::positionTrack, &AnimNode::rotationTrack,
                    &AnimNode::scaleTrack, &AnimNode::colorTrack, &AnimNode::fovTrack, &AnimNode::hotspotTrack,
                    &AnimNode::falloffTrack, &AnimNode::rollTrack, &AnimNode::hideTrack, &AnimNode::morphTrack);
    // Goes through the ten track lists by pointer to member. Their heads are cleared in the byte
    // comparison above, so a list left out of this loop would never be compared.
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
    // With two records expected and three read, the loop ends at index 2 with e null and a still
    // set, so only the second check fails: "records added after 2".
    EXPECT_EQ(e, nullptr) << what << ": records missing after " << index;
    EXPECT_EQ(a, nullptr) << what << ": records added after " << index;
}

}  // namespace

Scene* NewScene() { return InitScene(static_cast<Scene*>(AllocZeroed(sizeof(Scene)))); }

Light* RichLight(int seed) {
    Values v(seed);
    auto* light = Named<Light>("light", seed);
    light->lightType = v.I();
    light->position = v.V();
    light->target = v.V();
    light->color = v.C();
    light->hotspot = v.D();
    light->falloff = v.D();
    light->castsShadows = v.I();
    // This flag comes back as 0 or 1, so a number drawn from v wouldn't survive the round trip.
    // The same holds for a camera's orthographic and a material's decal.
    light->attenuate = 1;
    light->attenuationType = v.I();
    for (double& a : light->attenuation) a = v.D();
    light->outerRadius = v.D();
    light->innerRadius = v.D();
    light->multiplier = v.D();
    return light;
}

Camera* RichCamera(int seed) {
    Values v(seed);
    auto* camera = Named<Camera>("camera", seed);
    camera->position = v.V();
    camera->target = v.V();
    camera->bank = v.D();
    camera->lens = v.D();
    camera->orthographic = 1;
    camera->aspectRatio = v.D();
    camera->zoomFactor = v.D();
    return camera;
}

Material* RichMaterial(int seed) {
    Values v(seed);
    auto* material = Named<Material>("material", seed);
    material->ambient = v.C();
    material->diffuse = v.C();
    material->specular = v.C();
    material->emissive = v.C();
    material->shininess = v.D();
    material->shininess2 = v.D();
    material->transparency = v.D();
    material->reflection = v.D();
    material->selfIllum = v.I();
    material->shading = v.I();
    // Each slot gets its own file name, such as "maps/material 31 slot 0.png", and its own
    // numbers, so maps that swap slots are noticed.
    for (int slot = 0; slot < kMapSlotCount; ++slot) {
        TextureMap& map = material->maps[slot];
        std::snprintf(map.fileName, sizeof map.fileName, "maps/material %d slot %d.png", seed, slot);
        map.strength = v.D();
        map.uScale = v.D();
        map.vScale = v.D();
        map.uOffset = v.D();
        map.vOffset = v.D();
        map.angle = v.D();
        map.mapFlags = v.I();
        map.mapStyle = static_cast<uint8_t>(slot % 2);
    }
    material->twoSided = 1;
    material->wireframe = 1;
    material->decal = 1;
    material->wireSize = v.D();
    return material;
}

AnimTrack* RichTrack(int seed, int32_t keyCount) {
    Values v(seed);
    auto* track = Named<AnimTrack>("track", seed);
    track->trackFlags = v.I();
    track->keyCount = keyCount;
    // With no keys the array stays null, which is what the reader gives for a count of 0.
    if (keyCount > 0) track->keys = Array<AnimKey>(keyCount);
    for (int32_t i = 0; i < keyCount; ++i) {
        AnimKey& key = track->keys[i];
        key.frame = v.D();
        key.keyFlags = v.I();
        key.tension = v.D();
        key.continuity = v.D();
        key.bias = v.D();
        key.easeTo = v.D();
        key.easeFrom = v.D();
        key.rotation = v.D();
        key.value = v.D();
        key.vector = v.V();
        key.useQuaternion = static_cast<uint8_t>(i + 1);  // sent and taken back as the byte it is
        for (double& q : key.quaternion) q = v.D();
    }
    return track;
}

AnimNode* RichNode(int seed) {
    Values v(seed);
    auto* node = Named<AnimNode>("node", seed);
    std::snprintf(node->instanceName, sizeof node->instanceName, "instance %d", seed);
    node->nodeId = v.I();
    node->parentId = v.I();
    node->flagsO = v.I();
    node->flagsT = v.I();
    node->pivot = v.V();
    node->pivotFlag = 1;
    node->localFlag = 1;
    for (double& m : node->matrix) m = v.D();
    node->bodyFlag = 1;
    node->nodeType = v.I();
    return node;
}

Mesh* RichMesh(int seed, std::initializer_list<int32_t> faceCorners) {
    Values v(seed);
    auto* mesh = Named<Mesh>("mesh", seed);
    // The arrays have different lengths, 5, 4, 3 and 2, so a count that lands on the wrong array
    // shows. The three line arrays share one count.
    mesh->vertexCount = 5;
    mesh->vertices = Array<Vec3>(5);
    for (int i = 0; i < 5; ++i) mesh->vertices[i] = v.V();
    mesh->uvCount = 4;
    mesh->uvs = Array<Vec2>(4);
    for (int i = 0; i < 4; ++i) mesh->uvs[i] = {v.D(), v.D()};
    mesh->normalCount = 3;
    mesh->normals = Array<Vec3>(3);
    for (int i = 0; i < 3; ++i) mesh->normals[i] = v.V();
    mesh->vertexNormalCount = 2;
    mesh->vertexNormals = Array<Vec3>(2);
    for (int i = 0; i < 2; ++i) mesh->vertexNormals[i] = v.V();
    mesh->lineCount = 2;
    mesh->lineColors = Array<Vec3>(2);
    mesh->lineFlags = Array<Vec3>(2);
    mesh->lineMaterials = Array<int32_t>(2);
    for (int i = 0; i < 2; ++i) {
        mesh->lineColors[i] = v.V();
        mesh->lineFlags[i] = v.V();
        mesh->lineMaterials[i] = v.I();
    }
    mesh->faceCount = static_cast<int32_t>(faceCorners.size());
    mesh->faces = Array<Face>(mesh->faceCount);
    // Counts corners across all faces. For {3, 4} the first face gets vertex indices 0 to 2 and
    // the second 3 to 6, with 1000, 2000 and 3000 added for the other arrays. They are only
    // numbers to carry and may lie past the five vertices.
    int32_t index = 0;
    for (Face* face = mesh->faces; int32_t corners : faceCorners) {
        face->cornerCount = corners;
        face->faceKind = 87;
        face->faceMode = 1;
        // Follows the corners counted so far, not the face's number: for {3, 4, 0, 3} the indices
        // are 0, 0, 1 and 1.
        face->materialIndex = index % 3;
        face->reserved = static_cast<uint32_t>(0xA5A50000u + index);
        if (corners > 0) {
            face->vertexIndices = Array<int32_t>(corners);
            face->normalIndices = Array<int32_t>(corners);
            face->uvIndices = Array<int32_t>(corners);
            face->extraIndices = Array<int32_t>(corners);
        }
        for (int32_t c = 0; c < corners; ++c, ++index) {
            face->vertexIndices[c] = index;
            face->normalIndices[c] = 1000 + index;
            face->uvIndices[c] = 2000 + index;
            face->extraIndices[c] = 3000 + index;
        }
        ++face;
    }
    mesh->meshFlags = v.I();
    mesh->hidden = v.I();
    mesh->castsShadows = v.I();
    for (double& m : mesh->matrix) m = v.D();
    mesh->hasMaterial = 1;
    mesh->noNormals = 1;
    return mesh;
}

Scene* RichScene() {
    Scene* scene = NewScene();
    scene->globalAmbient = {0.25, 0.5, 0.75};
    scene->globalUnit = 2.54;
    std::strcpy(scene->globalName, "rich scene");
    scene->globalStart = 12;
    scene->globalFrames = 240;
    scene->globalFps = 24.0;
    // No two records of this scene share a seed, tracks included, so a record that turns up in
    // another's place differs from it in its name and numbers.
    for (int i = 1; i <= 2; ++i) {
        AppendToList(&scene->lights, RichLight(i));
        AppendToList(&scene->cameras, RichCamera(10 + i));
        AppendToList(&scene->materials, RichMaterial(30 + i));
    }
    // The third face has no corners, so the face after it shows whether the corner indices still
    // line up.
    AppendToList(&scene->meshes, RichMesh(20, {3, 4, 0, 3}));
    AppendToList(&scene->meshes, RichMesh(21, {5}));
    AnimNode* first = RichNode(40);
    AppendToList(&first->positionTrack, RichTrack(50, 2));
    AppendToList(&first->positionTrack, RichTrack(51, 1));
    AppendToList(&first->morphTrack, RichTrack(52, 3));
    AppendToList(&first->hideTrack, RichTrack(53, 0));
    AppendToList(&scene->animNodes, first);
    AnimNode* second = RichNode(41);
    AppendToList(&second->rollTrack, RichTrack(54, 1));
    AppendToList(&scene->animNodes, second);
    return scene;
}

// A mesh without a name, arrays or faces. SceneOfAnEmptyFile uses it with ReaderMaterial as the
// scene's only records.
Mesh* ReaderMesh() {
    auto* mesh = static_cast<Mesh*>(AllocZeroed(sizeof(Mesh)));
    mesh->meshFlags = 87;
    mesh->castsShadows = 1;
    return mesh;
}

Material* ReaderMaterial() {
    auto* material = static_cast<Material*>(AllocZeroed(sizeof(Material)));
    // 30/255 and 192/255 have no exact binary form, so the byte comparison also shows whether
    // doubles keep their last bits on the way.
    const double ambient = 30.0 / 255.0;
    const double lit = 192.0 / 255.0;
    material->ambient = {ambient, ambient, ambient};
    material->diffuse = {lit, lit, lit};
    material->specular = {lit, lit, lit};
    material->shininess = 0.2;
    material->shininess2 = 1.0;
    material->reflection = 0.15;
    material->shading = 4;
    material->twoSided = 1;
    for (int slot = 0; slot < kMapSlotCount; ++slot) {
        TextureMap& map = material->maps[slot];
        map.strength = slot == 5 ? 0.0 : 1.0;
        map.uScale = 1.0;
        map.vScale = 1.0;
        map.mapFlags = 16;
    }
    return material;
}

// The scene's own fields come first with the five list heads cleared, then each list pair by pair.
// A difference is recorded as a test failure and doesn't stop the lists after it from being
// compared.
void ExpectSameScene(const Scene& expected, const Scene& actual) {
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

// Takes the high byte first, so 0x6D73686C gives "mshl". The braces build the string from four
// characters, so a zero byte doesn't cut it short.
std::string CodeText(FourCC code) {
    return {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
            static_cast<char>(code)};
}

// GoogleTest finds this by argument-dependent lookup and uses it to print a KeySpec when a
// comparison fails.
void PrintTo(const KeySpec& key, std::ostream* out) {
    *out << "'" << CodeText(key.key) << "' type " << static_cast<int>(key.type);
}

void DescriptorTest::SetUp() {
    standin::ResetDescriptorServices();
    failing_alloc::Reset();
    // Taken after the resets as the base for TearDown, so that handles which were alive before the
    // test aren't counted as its leaks.
    handlesAtStart_ = standin::LiveHandleCount();
}

void DescriptorTest::TearDown() {
    // Failures that a test asked for are switched off first, so that they can't strike the cleanup
    // itself.
    failing_alloc::Reset();
    standin::FailDescriptorStorageAfter(-1);
    for (Scene* scene : scenes_) FreeScene(scene);
    for (DescriptorRef d : descriptors_) ds.disposeDescriptor(d);
    for (ListRef l : lists_) ls.disposeList(l);
    for (DescriptorHandle h : handles_) standin::DisposeHandle(reinterpret_cast<standin::HostHandle>(h));
    EXPECT_EQ(standin::LiveReferenceCount(), 0) << "references left behind";
    EXPECT_EQ(standin::LiveHandleCount(), handlesAtStart_) << "handles left behind";
    if (!faultsExpected) EXPECT_EQ(standin::DescriptorFaultCount(), 0) << standin::LastDescriptorFault();
}

DescriptorHandle DescriptorTest::Write(const Scene* scene) {
    DescriptorHandle handle = nullptr;
    EXPECT_EQ(WriteSceneDescriptor(&ds, &ls, scene, &handle), 1);
    EXPECT_NE(handle, nullptr);
    return Keep(handle);
}

// The result is freed in TearDown, so tests can hold references into it until they end. It is null
// if the reader stored nothing.
Scene* DescriptorTest::Read(DescriptorHandle handle) {
    Scene* scene = nullptr;
    EXPECT_EQ(ReadSceneDescriptor(&ds, &ls, handle, &scene), 1);
    EXPECT_NE(scene, nullptr);
    if (scene != nullptr) scenes_.push_back(scene);
    return scene;
}

// The tree belongs to the fixture. A test that edits it passes it to HandleOf to get a handle for
// Read, as VersionAndFaceTotalAreNotRead does.
DescriptorRef DescriptorTest::TreeOf(DescriptorHandle handle) {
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
    FourCC found = classCode;
    DescriptorRef object = 0;
    ls.objectAt(list, index, &found, &object);
    EXPECT_NE(object, 0u) << "no '" << CodeText(classCode) << "' object at " << index;
    if (object != 0) descriptors_.push_back(object);
    return object;
}

// Doesn't take over top: HandleWith disposes of its tree itself, while one from TreeOf is already
// on the fixture's list.
DescriptorHandle DescriptorTest::HandleOf(DescriptorRef top) {
    DescriptorHandle handle = nullptr;
    ds.toHandle(top, &handle);
    EXPECT_NE(handle, nullptr);
    return Keep(handle);
}

// Returns what it was given so that it can wrap a call. Each handle may be kept only once, or
// TearDown would dispose of it twice.
DescriptorHandle DescriptorTest::Keep(DescriptorHandle handle) {
    if (handle != nullptr) handles_.push_back(handle);
    return handle;
}
