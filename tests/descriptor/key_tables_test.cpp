// The tree's keys, types and classes, object class by object class, as the
// host and every reader of the descriptor expect them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "descriptor/descriptor_writer.h"
#include "descriptor/face_record_codec.h"
#include "scene/scene_lists.h"
#include "tests/common/failing_alloc.h"
#include "tests/descriptor/descriptor_fixture.h"

namespace {

using Type = standin::DescriptorValueType;
// One letter for each value type keeps the tables below readable as rows of key and type. The
// comparisons cover both, so a key stored under another type fails like a missing one.
constexpr Type I = Type::Int32, D = Type::Double, X = Type::Text, F = Type::Flag, L = Type::List, B = Type::Data;

// The order is part of what is checked: a tree's keys are compared with the whole vector, entry by
// entry. The five list keys are present even when their lists are empty, unlike a node's track
// lists.
const std::vector<KeySpec> kTopKeys = {
    {"VrsM"_fcc, I}, {"VrsN"_fcc, I}, {"GamR"_fcc, D}, {"GamG"_fcc, D}, {"GamB"_fcc, D}, {"Gunt"_fcc, D},
    {"Gast"_fcc, I}, {"Gfrm"_fcc, I}, {"Gfps"_fcc, D}, {"GRNm"_fcc, X}, {"lite"_fcc, L}, {"caml"_fcc, L},
    {"mshl"_fcc, L}, {"mtll"_fcc, L}, {"KeFL"_fcc, L}, {"plyc"_fcc, I},
};

// 'shdw' and 'attt' are integers while 'attn' between them is a flag; readers ask for a value by
// its type, so the two kinds must not be exchanged.
const std::vector<KeySpec> kLightKeys = {
    {"Nm  "_fcc, X}, {"X   "_fcc, D}, {"Y   "_fcc, D}, {"Z   "_fcc, D}, {"tarx"_fcc, D}, {"tary"_fcc, D},
    {"tarz"_fcc, D}, {"Rd  "_fcc, D}, {"Grn "_fcc, D}, {"Bl  "_fcc, D}, {"hots"_fcc, D}, {"FlOf"_fcc, D},
    {"shdw"_fcc, I}, {"attn"_fcc, F}, {"attt"_fcc, I}, {"atta"_fcc, D}, {"attb"_fcc, D}, {"attc"_fcc, D},
    {"orad"_fcc, D}, {"irad"_fcc, D}, {"mult"_fcc, D}, {"Type"_fcc, I},
};

// The first seven keys, name, position and target, are the same and in the same order as a
// light's.
const std::vector<KeySpec> kCameraKeys = {
    {"Nm  "_fcc, X}, {"X   "_fcc, D}, {"Y   "_fcc, D}, {"Z   "_fcc, D}, {"tarx"_fcc, D}, {"tary"_fcc, D},
    {"tarz"_fcc, D}, {"bank"_fcc, D}, {"Lns "_fcc, D}, {"orth"_fcc, F}, {"aspr"_fcc, D}, {"zmfc"_fcc, D},
};

// A mesh with every array and corners on its faces.
const std::vector<KeySpec> kMeshKeys = {
    {"Nm  "_fcc, X}, {"verl"_fcc, B}, {"nrml"_fcc, B}, {"lncl"_fcc, B}, {"lnfl"_fcc, B}, {"lnmt"_fcc, B},
    {"vnvl"_fcc, B}, {"uvl "_fcc, B}, {"facl"_fcc, B}, {"faci"_fcc, B}, {"Mtrx"_fcc, L}, {"flag"_fcc, I},
    {"hidn"_fcc, I}, {"shdw"_fcc, I}, {"hmat"_fcc, F}, {"hsmt"_fcc, F},
};

// A mesh without arrays or faces.
const std::vector<KeySpec> kBareMeshKeys = {
    {"Nm  "_fcc, X}, {"Mtrx"_fcc, L}, {"flag"_fcc, I}, {"hidn"_fcc, I},
    {"shdw"_fcc, I}, {"hmat"_fcc, F}, {"hsmt"_fcc, F},
};

// 'wfsz' follows the flags instead of standing with the other doubles, and the list of maps comes
// last.
const std::vector<KeySpec> kMaterialKeys = {
    {"Nm  "_fcc, X}, {"ared"_fcc, D}, {"agrn"_fcc, D}, {"ablu"_fcc, D}, {"dred"_fcc, D}, {"dgrn"_fcc, D},
    {"dblu"_fcc, D}, {"sred"_fcc, D}, {"sgrn"_fcc, D}, {"sblu"_fcc, D}, {"ered"_fcc, D}, {"egrn"_fcc, D},
    {"eblu"_fcc, D}, {"shin"_fcc, D}, {"shi2"_fcc, D}, {"Trns"_fcc, D}, {"refl"_fcc, D}, {"self"_fcc, I},
    {"shad"_fcc, I}, {"twos"_fcc, F}, {"wire"_fcc, F}, {"decl"_fcc, F}, {"wfsz"_fcc, D}, {"mapl"_fcc, L},
};

// 'Type' comes first and holds the slot's index, which is how a reader tells which of the seven
// maps it has.
const std::vector<KeySpec> kMapKeys = {
    {"Type"_fcc, I}, {"Nm  "_fcc, X}, {"srgh"_fcc, D}, {"uscl"_fcc, D}, {"vscl"_fcc, D},
    {"uoff"_fcc, D}, {"voff"_fcc, D}, {"Angl"_fcc, D}, {"flag"_fcc, I}, {"msty"_fcc, F},
};

// The node's keys up to its track lists; 'flgT' is stored twice.
const std::vector<KeySpec> kNodeKeys = {
    {"Nm  "_fcc, X}, {"InsN"_fcc, X}, {"flgO"_fcc, I}, {"flgT"_fcc, I}, {"NoID"_fcc, I},
    {"PrID"_fcc, I}, {"tYpE"_fcc, I}, {"flgT"_fcc, I}, {"PvLs"_fcc, L}, {"Mtrx"_fcc, L},
    {"PvPr"_fcc, F}, {"LcMt"_fcc, F}, {"RgBl"_fcc, F},
};

const std::vector<KeySpec> kPivotKeys = {{"PvtX"_fcc, D}, {"PvtY"_fcc, D}, {"PvtZ"_fcc, D}};

// A track without keys still stores all four of these, the last one as an empty list.
const std::vector<KeySpec> kTrackKeys = {{"FlNn"_fcc, X}, {"flag"_fcc, I}, {"KeyS"_fcc, I}, {"KAFL"_fcc, L}};

// All 17 keys are stored for every animation key, whatever kind of track it is in; the tests below
// expect the same set in position, hotspot and morph tracks alike.
const std::vector<KeySpec> kKeyKeys = {
    {"KAfn"_fcc, D}, {"KAff"_fcc, I}, {"KAft"_fcc, D}, {"KAfc"_fcc, D}, {"KAfb"_fcc, D}, {"KAet"_fcc, D},
    {"KAef"_fcc, D}, {"KAro"_fcc, D}, {"KAvl"_fcc, D}, {"KAvx"_fcc, D}, {"KAvy"_fcc, D}, {"KAvz"_fcc, D},
    {"KAuq"_fcc, F}, {"KAqw"_fcc, D}, {"KAqx"_fcc, D}, {"KAqy"_fcc, D}, {"KAqz"_fcc, D},
};

// The host replaces the value of a key stored again in place, so a tree
// holds each key once, where it was first stored.
std::vector<KeySpec> AsStored(std::vector<KeySpec> keys) {
    // Of the 13 entries of kNodeKeys 12 remain: 'flgT' keeps its fourth place and the entry after
    // 'tYpE' is dropped.
    std::vector<KeySpec> stored;
    for (const KeySpec& key : keys) {
        bool seen = false;
        // Keys are matched by code alone, and the type of the first store is the one kept.
        for (const KeySpec& earlier : stored) seen = seen || earlier.key == key.key;
        if (!seen) stored.push_back(key);
    }
    return stored;
}

// Appends at the end, which is where a node's track lists are stored, after 'RgBl'.
std::vector<KeySpec> Plus(std::vector<KeySpec> keys, const std::vector<KeySpec>& more) {
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

class KeyTables : public DescriptorTest {
protected:
    // Checks that the list under `key` holds `count` objects of `classCode`
    // and answers the list.
    ListRef ExpectObjects(DescriptorRef descriptor, FourCC key, FourCC classCode, std::size_t count) {
        // The checks are EXPECT and not ASSERT because a fatal assertion can only stand in a
        // function that returns void, and this one answers the list. A wrong count is therefore
        // reported and the caller carries on.
        const ListRef list = ListAt(descriptor, key);
        const std::vector<standin::ListItemView> items = standin::ItemsOf(list);
        EXPECT_EQ(items.size(), count) << "'" << CodeText(key) << "'";
        for (const standin::ListItemView& item : items) {
            EXPECT_TRUE(item.isObject);
            // Comparing the codes as text makes a failure print readable characters instead of
            // numbers.
            EXPECT_EQ(CodeText(item.classCode), CodeText(classCode)) << "in '" << CodeText(key) << "'";
        }
        return list;
    }

    // A matrix goes out as 16 plain values in one list, with no object around them; meshes and
    // nodes use the same form.
    void ExpectMatrixList(DescriptorRef descriptor) {
        const std::vector<standin::ListItemView> items = standin::ItemsOf(ListAt(descriptor, "Mtrx"_fcc));
        EXPECT_EQ(items.size(), 16u);
        for (const standin::ListItemView& item : items) EXPECT_FALSE(item.isObject);
    }

    // keyCounts has one entry for each expected track, holding that track's number of keys: {2, 1}
    // means two tracks, the first with two keys and the second with one, while {0} means one track
    // with an empty key list.
    void ExpectTrackList(DescriptorRef node, FourCC key, FourCC classCode, std::vector<int32_t> keyCounts) {
        SCOPED_TRACE(CodeText(key));
        const ListRef tracks = ExpectObjects(node, key, classCode, keyCounts.size());
        for (std::size_t i = 0; i < keyCounts.size(); ++i) {
            const DescriptorRef track = ObjectAt(tracks, static_cast<int32_t>(i), classCode);
            EXPECT_EQ(KeysOfTree(track), kTrackKeys);
            const ListRef keys = ExpectObjects(track, "KAFL"_fcc, "KAFC"_fcc, static_cast<std::size_t>(keyCounts[i]));
            for (int32_t k = 0; k < keyCounts[i]; ++k) EXPECT_EQ(KeysOfTree(ObjectAt(keys, k, "KAFC"_fcc)), kKeyKeys);
        }
    }

    int32_t IntOf(DescriptorRef descriptor, FourCC key) {
        // The status of the read is not looked at. If the key is missing and nothing is written,
        // this odd value comes back and fails the caller's comparison.
        int32_t value = -12345;
        ds.getInt32(descriptor, key, &value);
        return value;
    }
};

TEST_F(KeyTables, EveryObjectClassHoldsItsKeysInOrder) {
    const OwnedScene scene(RichScene());
    const DescriptorRef top = TreeOf(Write(scene.get()));
    EXPECT_EQ(KeysOfTree(top), kTopKeys);
    // These two are the same for every scene, so their values are checked here and not in a field
    // table.
    EXPECT_EQ(IntOf(top, "VrsM"_fcc), 1);
    EXPECT_EQ(IntOf(top, "VrsN"_fcc), 0);

    const ListRef lights = ExpectObjects(top, "lite"_fcc, "litc"_fcc, 2);
    const ListRef cameras = ExpectObjects(top, "caml"_fcc, "camc"_fcc, 2);
    const ListRef meshes = ExpectObjects(top, "mshl"_fcc, "msho"_fcc, 2);
    const ListRef materials = ExpectObjects(top, "mtll"_fcc, "mtlo"_fcc, 2);
    const ListRef nodes = ExpectObjects(top, "KeFL"_fcc, "KeCS"_fcc, 2);
    // Both objects of each kind are checked, so a key that is stored for the first element of a
    // list only is noticed.
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("object " + std::to_string(i));
        EXPECT_EQ(KeysOfTree(ObjectAt(lights, i, "litc"_fcc)), kLightKeys);
        EXPECT_EQ(KeysOfTree(ObjectAt(cameras, i, "camc"_fcc)), kCameraKeys);
        const DescriptorRef mesh = ObjectAt(meshes, i, "msho"_fcc);
        EXPECT_EQ(KeysOfTree(mesh), kMeshKeys);
        ExpectMatrixList(mesh);

        const DescriptorRef material = ObjectAt(materials, i, "mtlo"_fcc);
        EXPECT_EQ(KeysOfTree(material), kMaterialKeys);
        const ListRef maps = ExpectObjects(material, "mapl"_fcc, "mapo"_fcc, 7);
        for (int32_t slot = 0; slot < 7; ++slot) {
            const DescriptorRef map = ObjectAt(maps, slot, "mapo"_fcc);
            EXPECT_EQ(KeysOfTree(map), kMapKeys);
            // The index is stored in each map, so the order of the list and the numbers inside it
            // have to agree.
            EXPECT_EQ(IntOf(map, "Type"_fcc), slot);
        }
    }

    // The first node has tracks on the position, hide and morph lists, the
    // second on the roll list only; lists without tracks store no key.
    const DescriptorRef first = ObjectAt(nodes, 0, "KeCS"_fcc);
    // The expected node keys are passed through AsStored first, because the tree shows the
    // repeated 'flgT' once.
    EXPECT_EQ(KeysOfTree(first), Plus(AsStored(kNodeKeys), {{"PosL"_fcc, L}, {"HidL"_fcc, L}, {"MorL"_fcc, L}}));
    EXPECT_EQ(KeysOfTree(ObjectAt(ExpectObjects(first, "PvLs"_fcc, "PvtO"_fcc, 1), 0, "PvtO"_fcc)), kPivotKeys);
    ExpectMatrixList(first);
    ExpectTrackList(first, "PosL"_fcc, "acPs"_fcc, {2, 1});
    // The hide list holds a track without keys. The list key depends on there being a track, not
    // on the track having keys.
    ExpectTrackList(first, "HidL"_fcc, "acHd"_fcc, {0});
    ExpectTrackList(first, "MorL"_fcc, "acMp"_fcc, {3});
    const DescriptorRef second = ObjectAt(nodes, 1, "KeCS"_fcc);
    EXPECT_EQ(KeysOfTree(second), Plus(AsStored(kNodeKeys), {{"RolL"_fcc, L}}));
    ExpectTrackList(second, "RolL"_fcc, "acRl"_fcc, {1});
}

// Every track list key with its class, in the order of storing.
TEST_F(KeyTables, TrackListsGoInTheirOrderWithTheirClasses) {
    const OwnedScene scene(NewScene());
    AnimNode* node = RichNode(1);
    // Pointers to members let one loop fill every list and another check it. The rows stand in the
    // order of storing, and the expected keys are built from them, so moving a row changes what
    // the test demands.
    const struct {
        AnimTrack* AnimNode::*list;
        FourCC key;
        FourCC classCode;
    } lists[] = {
        {&AnimNode::positionTrack, "PosL"_fcc, "acPs"_fcc}, {&AnimNode::scaleTrack, "SclL"_fcc, "acSc"_fcc},
        {&AnimNode::rotationTrack, "RotL"_fcc, "acRt"_fcc}, {&AnimNode::fovTrack, "FOVl"_fcc, "acFV"_fcc},
        {&AnimNode::rollTrack, "RolL"_fcc, "acRl"_fcc},     {&AnimNode::colorTrack, "ColL"_fcc, "acCl"_fcc},
        {&AnimNode::hotspotTrack, "HotL"_fcc, "acHt"_fcc},  {&AnimNode::falloffTrack, "FalL"_fcc, "acFo"_fcc},
        {&AnimNode::hideTrack, "HidL"_fcc, "acHd"_fcc},     {&AnimNode::morphTrack, "MorL"_fcc, "acMp"_fcc},
    };
    std::vector<KeySpec> expected = AsStored(kNodeKeys);
    // Each track gets a seed of its own, 100 to 109 over the ten lists.
    int seed = 100;
    for (const auto& list : lists) {
        AppendToList(&(node->*list.list), RichTrack(seed++, 1));
        // The node must come from RichNode without tracks, or its keys would not match this list,
        // which gains one entry for each track appended here.
        expected.push_back({list.key, L});
    }
    AppendToList(&scene->animNodes, node);

    const DescriptorRef top = TreeOf(Write(scene.get()));
    const DescriptorRef object = ObjectAt(ExpectObjects(top, "KeFL"_fcc, "KeCS"_fcc, 1), 0, "KeCS"_fcc);
    EXPECT_EQ(KeysOfTree(object), expected);
    for (const auto& list : lists) ExpectTrackList(object, list.key, list.classCode, {1});
}

// What the writer stores for a scene as the OBJ reader makes it from an
// empty file: one mesh without arrays and the default material.
TEST_F(KeyTables, SceneOfAnEmptyFile) {
    const OwnedScene scene(NewScene());
    AppendToList(&scene->meshes, ReaderMesh());
    AppendToList(&scene->materials, ReaderMaterial());
    const DescriptorRef top = TreeOf(Write(scene.get()));

    EXPECT_EQ(KeysOfTree(top), kTopKeys);
    // A list without elements is still stored, with no items in it, so a reader finds the key in
    // every tree.
    ExpectObjects(top, "lite"_fcc, "litc"_fcc, 0);
    ExpectObjects(top, "caml"_fcc, "camc"_fcc, 0);
    ExpectObjects(top, "KeFL"_fcc, "KeCS"_fcc, 0);
    EXPECT_EQ(IntOf(top, "plyc"_fcc), 0);
    // The keys of the data blocks are absent altogether; a missing array is not sent as a block of
    // size 0.
    EXPECT_EQ(KeysOfTree(ObjectAt(ExpectObjects(top, "mshl"_fcc, "msho"_fcc, 1), 0, "msho"_fcc)), kBareMeshKeys);

    const DescriptorRef material = ObjectAt(ExpectObjects(top, "mtll"_fcc, "mtlo"_fcc, 1), 0, "mtlo"_fcc);
    const ListRef maps = ExpectObjects(material, "mapl"_fcc, "mapo"_fcc, 7);
    for (int32_t slot = 0; slot < 7; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const DescriptorRef map = ObjectAt(maps, slot, "mapo"_fcc);
        char name[8] = "x";
        ds.getText(map, "Nm  "_fcc, name, sizeof name);
        // Neither of the two expected strengths, so a read that writes nothing cannot pass.
        double strength = -1.0;
        ds.getDouble(map, "srgh"_fcc, &strength);
        EXPECT_EQ(IntOf(map, "Type"_fcc), slot);
        EXPECT_STREQ(name, "");
        EXPECT_EQ(IntOf(map, "flag"_fcc), 16);
        // Slot 5 is the one map whose default strength is 0; the other six have 1.
        EXPECT_EQ(strength, slot == 5 ? 0.0 : 1.0);
    }
}

// The host keeps one 'flgT', so the second store shows only in the calls.
std::vector<FourCC> recordedInt32Keys;
// The service is a table of plain functions without room for a context argument, so the recorder
// finds the real service and its log through these globals.
const DescriptorService* realService = nullptr;
// Notes the key and passes the call on, so the tree comes out the same as without the recorder.
// The calling convention has to match the table's entry.
ServiceStatus HOSTCALL RecordingSetInt32(DescriptorRef descriptor, FourCC key, int32_t value) {
    recordedInt32Keys.push_back(key);
    return realService->setInt32(descriptor, key, value);
}

TEST_F(KeyTables, FlagsTAreStoredTwiceAroundTheNodeType) {
    const OwnedScene scene(NewScene());
    AnimNode* node = RichNode(3);
    AppendToList(&scene->animNodes, node);
    // A copy, so that only this test's writer sees the replaced entry; the fixture's own table
    // keeps the real function. realService must point at the original, as pointing at the copy
    // would make the recorder call itself without end.
    DescriptorService recording = ds;
    realService = &ds;
    recording.setInt32 = RecordingSetInt32;
    // The log is a global and would still hold the calls of an earlier run of this test in the
    // same process.
    recordedInt32Keys.clear();

    HostHandle handle = nullptr;
    // Called directly, with the recording table in place of the fixture's; 1 is the result for
    // success.
    ASSERT_EQ(WriteSceneDescriptor(&recording, &ls, scene.get(), &handle), 1);
    const DescriptorRef top = TreeOf(Keep(handle));
    // Only integer stores are recorded, so these six follow each other in the log even where the
    // writer stores values of other types between them. The run has to appear unbroken, with
    // 'flgT' on both sides of 'tYpE'.
    const std::vector<FourCC> nodeKeys = {"flgO"_fcc, "flgT"_fcc, "NoID"_fcc, "PrID"_fcc, "tYpE"_fcc, "flgT"_fcc};
    EXPECT_NE(std::search(recordedInt32Keys.begin(), recordedInt32Keys.end(), nodeKeys.begin(), nodeKeys.end()),
              recordedInt32Keys.end());
    const DescriptorRef object = ObjectAt(ListAt(top, "KeFL"_fcc), 0, "KeCS"_fcc);
    EXPECT_EQ(IntOf(object, "flgT"_fcc), node->flagsT);
}

// 'plyc' is the total of faces over all meshes, not of corners.
TEST_F(KeyTables, FaceTotalAndMeshOrder) {
    const OwnedScene scene(NewScene());
    AppendToList(&scene->meshes, RichMesh(1, {4, 3}));
    AppendToList(&scene->meshes, ReaderMesh());
    AppendToList(&scene->meshes, RichMesh(3, {3, 3, 3}));
    const DescriptorRef top = TreeOf(Write(scene.get()));
    // Two faces, none and three make 5; counting corners instead would give 7 + 9 = 16.
    EXPECT_EQ(IntOf(top, "plyc"_fcc), 5);
    const ListRef meshes = ExpectObjects(top, "mshl"_fcc, "msho"_fcc, 3);
    // The mesh without a name in the middle shows that the order of the scene's list is kept and
    // that a mesh without faces is not skipped.
    const char* names[] = {"mesh 1", "", "mesh 3"};
    for (int32_t i = 0; i < 3; ++i) {
        char name[80] = "x";
        ds.getText(ObjectAt(meshes, i, "msho"_fcc), "Nm  "_fcc, name, sizeof name);
        EXPECT_STREQ(name, names[i]);
    }
}

// Faces that all have 0 corners send their records but no corner indices,
// and no block is allocated for them.
TEST_F(KeyTables, FacesWithoutCornersSendNoIndices) {
    const OwnedScene scene(NewScene());
    AppendToList(&scene->meshes, RichMesh(1, {0, 0}));
    // The count starts after the scene is built, so that only blocks taken while writing and
    // reading the tree are counted.
    failing_alloc::Reset();
    const DescriptorRef top = TreeOf(Write(scene.get()));
    // Where the face record is the runtime's Face, the faces go as they lie
    // in memory and need no block; elsewhere only the records need one.
    EXPECT_EQ(failing_alloc::Calls(), sizeof(Face) == kFaceRecordSize ? 0u : 1u);
    const DescriptorRef mesh = ObjectAt(ListAt(top, "mshl"_fcc), 0, "msho"_fcc);
    // Everything else a full mesh sends is still expected, in the same order; only 'faci' is
    // missing.
    std::vector<KeySpec> expected;
    for (const KeySpec& key : kMeshKeys) {
        if (key.key != "faci"_fcc) expected.push_back(key);
    }
    EXPECT_EQ(KeysOfTree(mesh), expected);
    int32_t size = 0;
    ds.getDataSize(mesh, "facl"_fcc, &size);
    // Two faces of 36 bytes each: the records are sent in full even though no face has a corner.
    EXPECT_EQ(size, 72);
}

}  // namespace
