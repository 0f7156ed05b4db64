/*
 * Tests the routines that fill a scene: arrays that grow one entry at a time, the values that new
 * records start with, and materials found or added by name. Most array tests build a mesh outside
 * any scene and pass the same capacity variable to each append, since the mesh itself does not
 * hold it. The material tests run one set of checks through the plain list and through the name
 * table. Limits set on failing_alloc stay in force until they are replaced or Reset, so a test
 * lifts them before it needs memory again.
 */
#include "reader/scene_building.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "scene/alloc_block.h"
#include "scene/scene_lists.h"
#include "tests/reader/test_files.h"
#include "tests/common/failing_alloc.h"
#include "tests/common/field_table.h"

namespace {

// Releases a mesh that belongs to no scene by hanging it in an empty one and freeing that, so its
// arrays go the way a loaded mesh's do. The scene is zeroed, so its other lists are null and there
// is nothing else to release.
struct MeshRelease {
    void operator()(Mesh* mesh) const {
        Scene* scene = static_cast<Scene*>(AllocZeroed(sizeof(Scene)));
        scene->meshes = mesh;
        FreeScene(scene);
    }
};

// The pointer owns the scene from the start, so a test that stops at an ASSERT still releases the
// materials added to it.
ScenePtr NewScene() { return ScenePtr(InitScene(static_cast<Scene*>(AllocZeroed(sizeof(Scene))))); }

TEST(SceneBuilding, ArraysDoubleWhenFull) {
    const std::unique_ptr<Mesh, MeshRelease> mesh(NewMesh("", 0, 0, 0, 0, 0, 0));
    // A mesh made with zero counts has no arrays yet, so this is the room that the first append
    // asks for, not room already there.
    int32_t capacity = 8;
    std::vector<int32_t> capacities;
    for (int i = 0; i < 17; ++i) {
        ASSERT_TRUE(AppendVertex(*mesh, i, 10.0 + i, 20.0 + i, capacity));
        capacities.push_back(capacity);
    }
    // Entry i holds the capacity after i + 1 appends: eight fit, the ninth makes it 16, and the
    // seventeenth makes it 32.
    EXPECT_EQ(capacities[7], 8);
    EXPECT_EQ(capacities[8], 16);
    EXPECT_EQ(capacities[15], 16);
    EXPECT_EQ(capacities[16], 32);
    ASSERT_EQ(mesh->vertexCount, 17);
    for (int i = 0; i < 17; ++i) {
        // Y up in the file becomes Z up in the scene.
        EXPECT_EQ(mesh->vertices[i].x, i);
        // The file's (3, 13, 23) is stored as (3, -23, 13): its z is negated into y, and its y
        // moves to z.
        EXPECT_EQ(mesh->vertices[i].y, -(20.0 + i));
        EXPECT_EQ(mesh->vertices[i].z, 10.0 + i);
    }
}

TEST(SceneBuilding, AGrowthThatCannotDoubleTakesAHundredMore) {
    const std::unique_ptr<Mesh, MeshRelease> mesh(NewMesh("", 0, 0, 0, 0, 0, 0));
    int32_t capacity = 200;
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(AppendUV(*mesh, i, 0.5, capacity));
    // Room for 400 entries cannot be had, room for 300 can.
    failing_alloc::FailAbove(350 * sizeof(Vec2));
    EXPECT_TRUE(AppendUV(*mesh, 200, 0.5, capacity));
    // The step is a hundred because an eighth of 200 would be only 25; the larger array further
    // down takes the eighth.
    EXPECT_EQ(capacity, 300);
    EXPECT_EQ(mesh->uvCount, 201);
    EXPECT_EQ(mesh->uvs[199].u, 199.0);
    EXPECT_EQ(mesh->uvs[200].u, 200.0);

    // When neither can be had the mesh stays as it was.
    for (int i = 201; i < 300; ++i) ASSERT_TRUE(AppendUV(*mesh, i, 0.5, capacity));
    // The array has exactly 300 entries of room, so both 600 and 400 are now over the limit.
    failing_alloc::FailAbove(300 * sizeof(Vec2));
    EXPECT_FALSE(AppendUV(*mesh, 300, 0.5, capacity));
    // The capacity must keep its old value when growth fails, or a later append would write past
    // the end of the old array.
    EXPECT_EQ(capacity, 300);
    EXPECT_EQ(mesh->uvCount, 300);
    EXPECT_EQ(mesh->uvs[299].u, 299.0);
    // MeshRelease allocates a scene of its own when the mesh goes out of scope, so the limit is
    // lifted before the test ends.
    failing_alloc::Reset();
}

// Near the end of memory a large array grows by an eighth, so that reaching
// the limit copies it a few times, not once for every hundred entries.
TEST(SceneBuilding, ALargeArrayThatCannotDoubleGrowsByAnEighth) {
    const std::unique_ptr<Mesh, MeshRelease> mesh(NewMesh("", 0, 0, 0, 0, 0, 0));
    int32_t capacity = 8000;
    for (int i = 0; i < 8000; ++i) ASSERT_TRUE(AppendUV(*mesh, i, 0.5, capacity));
    // Doubling to 16000 is over this limit from the first growth on, so each growth here takes the
    // smaller step.
    failing_alloc::FailAbove(12000 * sizeof(Vec2));
    std::vector<int32_t> capacities;
    int i = 8000;
    for (; AppendUV(*mesh, i, 0.5, capacity); ++i) {
        // The append at 8000 has already grown the array when this line first runs, so the
        // starting capacity is not in the list.
        if (capacities.empty() || capacities.back() != capacity) capacities.push_back(capacity);
    }
    failing_alloc::Reset();
    // 8000 + 1000, 9000 + 1125 and 10125 + 1265, each eighth rounded down. The next step would be
    // 11390 + 1423 = 12813 entries, which is over the limit, and the append that needs it fails.
    EXPECT_EQ(capacities, (std::vector<int32_t>{9000, 10125, 11390}));
    // The refused entry is number 11390, so entries 0 to 11389 are in place.
    EXPECT_EQ(i, 11390);
    EXPECT_EQ(mesh->uvCount, 11390);
    EXPECT_EQ(mesh->uvs[11389].u, 11389.0);
}

TEST(SceneBuilding, ReservedRoomKeepsTheFacesAndIsNeverAFailure) {
    const std::unique_ptr<Mesh, MeshRelease> mesh(NewMesh("", 0, 0, 0, 0, 0, 0));
    int32_t capacity = 8;
    for (int i = 0; i < 8; ++i) {
        // A zeroed face has no index arrays, so the material index is all that tells one face from
        // another and there is nothing more to release.
        Face face{};
        face.materialIndex = i;
        ASSERT_TRUE(AppendFace(*mesh, face, capacity));
    }
    // Room that cannot be had leaves the array as it was.
    failing_alloc::FailAbove(100 * sizeof(Face));
    // It returns nothing to check: reserving only saves later growth, and appends still grow the
    // array themselves when the room was not had.
    ReserveFaces(*mesh, 1000, capacity);
    EXPECT_EQ(capacity, 8);
    failing_alloc::Reset();
    // A request below the present capacity must not shrink the array, which holds eight faces.
    ReserveFaces(*mesh, 4, capacity);
    EXPECT_EQ(capacity, 8);
    ReserveFaces(*mesh, 1000, capacity);
    // Exactly the room asked for, not the next doubling of 8, which would be 1024.
    EXPECT_EQ(capacity, 1000);
    for (int i = 8; i < 1000; ++i) {
        Face face{};
        face.materialIndex = i;
        ASSERT_TRUE(AppendFace(*mesh, face, capacity));
    }
    // An unchanged capacity shows that none of the 992 appends had to grow the array.
    EXPECT_EQ(capacity, 1000);
    ASSERT_EQ(mesh->faceCount, 1000);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(mesh->faces[i].materialIndex, i);
}

TEST(SceneBuilding, NewMeshAndMaterialStartWithTheirValues) {
    // An array whose count is zero stays null and the others are allocated: the two zeros answer
    // for normals and vertexNormals, while the line count brings three arrays at once.
    const std::unique_ptr<Mesh, MeshRelease> mesh(NewMesh("m", 2, 1, 3, 0, 2, 0));
    EXPECT_STREQ(mesh->name, "m");
    EXPECT_EQ(mesh->vertexCount, 2);
    EXPECT_NE(mesh->vertices, nullptr);
    EXPECT_NE(mesh->faces, nullptr);
    // Room for a face does not include room for its corners; the index arrays are null until
    // someone fills the face in.
    EXPECT_EQ(mesh->faces[0].vertexIndices, nullptr);
    EXPECT_NE(mesh->uvs, nullptr);
    EXPECT_EQ(mesh->normals, nullptr);
    EXPECT_NE(mesh->lineColors, nullptr);
    EXPECT_NE(mesh->lineFlags, nullptr);
    EXPECT_NE(mesh->lineMaterials, nullptr);
    EXPECT_EQ(mesh->vertexNormals, nullptr);
    EXPECT_EQ(mesh->meshFlags, 87);
    EXPECT_EQ(mesh->hidden, 0);
    EXPECT_EQ(mesh->castsShadows, 1);
    EXPECT_EQ(mesh->hasMaterial, 0);
    EXPECT_EQ(mesh->noNormals, 0);
    // Of the 16 entries 0, 5, 10 and 15 are the diagonal, so the matrix is the identity.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(mesh->matrix[i], i % 5 == 0 ? 1.0 : 0.0) << i;

    // This material is never put in a scene, so it is released as a single block.
    std::unique_ptr<Material, decltype(&ReleaseBlock)> m(NewMaterial(), &ReleaseBlock);
    EXPECT_STREQ(m->name, "");
    // Colours are bytes scaled to 0..1: 30 / 255 is the 0.1176 of the line below it, and 0.7529 is
    // 192 / 255. The integer fields are cast because the table compares doubles.
    ExpectFields({
        {"ambient.red", m->ambient.red, 30.0 / 255.0},
        {"ambient.blue", m->ambient.blue, 0.11764705882352941},
        {"diffuse.green", m->diffuse.green, 0.7529411764705882},
        {"specular.blue", m->specular.blue, 0.7529411764705882},
        {"emissive.red", m->emissive.red, 0.0},
        {"shininess", m->shininess, 0.2},
        {"shininess2", m->shininess2, std::log(32.0) / 10.0},  // Ns 32
        {"transparency", m->transparency, 0.0},
        {"reflection", m->reflection, 0.15},
        {"selfIllum", double(m->selfIllum), 0},
        {"shading", double(m->shading), 4},
        {"twoSided", double(m->twoSided), 1},
        {"wireframe", double(m->wireframe), 0},
        {"decal", double(m->decal), 0},
        {"wireSize", m->wireSize, 0.0},
    });
    for (int slot = 0; slot < kMapSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        const TextureMap& map = m->maps[slot];
        EXPECT_STREQ(map.fileName, "");
        // Slot 5 alone starts with strength 0, so a loop that sets all slots alike would be wrong.
        ExpectFields({
            {"strength", map.strength, slot == 5 ? 0.0 : 1.0},
            {"uScale", map.uScale, 1.0},
            {"vScale", map.vScale, 1.0},
            {"uOffset", map.uOffset, 0.0},
            {"vOffset", map.vOffset, 0.0},
            {"angle", map.angle, 0.0},
            {"mapFlags", double(map.mapFlags), 16},
            {"mapStyle", double(map.mapStyle), 0},
        });
    }
}

// The list routines, and the same through the table that a read keeps
// beside the list: every check of a lookup holds for both.
struct ByList {
    Material* Find(Scene& scene, const std::string& name) { return FindOrAddMaterial(scene, name.c_str()); }
    int32_t Index(const Scene& scene, const std::string& name) { return MaterialIndex(scene, name.c_str()); }
};

// The table lives in the lookup object, so it carries over from one call to the next and must be
// used with one scene only.
struct ByTable {
    Material* Find(Scene& scene, const std::string& name) { return FindOrAddMaterial(scene, names, name.c_str()); }
    int32_t Index(const Scene& scene, const std::string& name) { return MaterialIndex(scene, names, name.c_str()); }
    MaterialNames names;
};

template <class Lookup>
void ExpectExactNames() {
    const ScenePtr scene = NewScene();
    Lookup lookup;
    EXPECT_EQ(lookup.Index(*scene, "red"), -1);
    Material* red = lookup.Find(*scene, "red");
    // A second request for a name answers the record already there and adds none.
    EXPECT_EQ(lookup.Find(*scene, "red"), red);
    Material* upper = lookup.Find(*scene, "Red");
    EXPECT_NE(upper, red);
    EXPECT_EQ(lookup.Index(*scene, "red"), 0);
    EXPECT_EQ(lookup.Index(*scene, "Red"), 1);
    EXPECT_EQ(lookup.Index(*scene, "blue"), -1);
    // The empty name gets no special treatment: it is absent until it is added like any other.
    EXPECT_EQ(lookup.Index(*scene, ""), -1);
    // Being third also proves that the Index calls for "blue" and the empty name added nothing to
    // the list.
    EXPECT_EQ(lookup.Find(*scene, ""), scene->materials->next->next);
}

TEST(SceneBuilding, MaterialsAreFoundByExactNameAndKeepTheirIndex) {
    ExpectExactNames<ByList>();
    ExpectExactNames<ByTable>();
}

template <class Lookup>
void ExpectLongNamesCut() {
    const ScenePtr scene = NewScene();
    Lookup lookup;
    // The name field takes 79 bytes and a terminator, so 78 leave room for exactly one more.
    const std::string base(78, 'n');
    // Two names that differ after the field's end are one material.
    Material* first = lookup.Find(*scene, base + "a-one");
    EXPECT_EQ(lookup.Find(*scene, base + "a-two"), first);
    EXPECT_EQ(std::string(first->name), base + "a");
    EXPECT_EQ(lookup.Index(*scene, base + "a-three"), 0);
    // A two-byte character across the cut goes whole.
    Material* accented = lookup.Find(*scene, base + "\xC3\xA9");
    // The character would fill bytes 79 and 80. Cutting after 79 would leave half of it, so both
    // bytes are dropped and 78 remain.
    EXPECT_EQ(std::string(accented->name), base);
    EXPECT_EQ(lookup.Index(*scene, base + "\xC3\xA9"), 1);
    // The cut name is the plain base, so looking up the base finds the same record, second in the
    // list.
    EXPECT_EQ(lookup.Index(*scene, base), 1);
}

TEST(SceneBuilding, LongNamesAreCutToTheFieldBeforeTheyAreLookedUp) {
    ExpectLongNamesCut<ByList>();
    ExpectLongNamesCut<ByTable>();
}

// Thousands of names, some alike but for case or one byte, looked up and
// added through the table while others append to the list directly: each
// answer is the one that walking the list gives.
TEST(SceneBuilding, TheTableAnswersAsTheListDoesHoweverTheListGrew) {
    const ScenePtr scene = NewScene();
    MaterialNames names;
    std::mt19937 random(7);
    std::vector<std::string> known;
    for (int step = 0; step < 6000; ++step) {
        // With 4000 numbers for 6000 steps, names that are already listed and names that are new
        // both come up often.
        std::string name = "m" + std::to_string(random() % 4000);
        if (random() % 3 == 0) name[0] = 'M';
        // Makes the name longer than the field, so the table must cut it just as the list routine
        // does.
        if (random() % 50 == 0) name += std::string(90, 'x');
        const std::size_t listed = Materials(*scene).size();
        if (random() % 5 == 0) {
            // Appended behind the table's back, a second record of a name
            // included: the first of the name is the one both find.
            Material* added = NewMaterial();
            ASSERT_NE(added, nullptr);
            // The names are plain ASCII, so this byte cut gives the same text as the routines' own
            // cut.
            std::snprintf(added->name, sizeof added->name, "%s", name.c_str());
            AppendToList(&scene->materials, added);
        } else {
            // What the list says is worked out before the table is asked. FindOrAddMaterial would
            // add an absent name, so it is called only when the index shows that the name is
            // there.
            Material* expected = MaterialIndex(*scene, name.c_str()) >= 0 ? FindOrAddMaterial(*scene, name.c_str())
                                                                         : nullptr;
            Material* found = FindOrAddMaterial(*scene, names, name.c_str());
            ASSERT_NE(found, nullptr);
            if (expected != nullptr) {
                ASSERT_EQ(found, expected) << name;
                ASSERT_EQ(Materials(*scene).size(), listed);
            } else {
                // A name that was absent adds exactly one record, and at the end, so the indices
                // handed out earlier stay valid.
                ASSERT_EQ(Materials(*scene).size(), listed + 1) << name;
                ASSERT_EQ(Materials(*scene).back(), found) << name;
            }
        }
        // A name picked afresh may never have been added, so the answer -1 is compared as well.
        const std::string probe = "m" + std::to_string(random() % 4000);
        ASSERT_EQ(MaterialIndex(*scene, names, probe.c_str()), MaterialIndex(*scene, probe.c_str())) << probe;
        ASSERT_EQ(MaterialIndex(*scene, names, name.c_str()), MaterialIndex(*scene, name.c_str())) << name;
    }
}

TEST(SceneBuilding, FailedAllocationsLeaveTheSceneAsItWas) {
    const ScenePtr scene = NewScene();
    // From here on each allocation fails, the first included.
    failing_alloc::FailAfter(0);
    EXPECT_EQ(FindOrAddMaterial(*scene, "red"), nullptr);
    EXPECT_EQ(scene->materials, nullptr);
    EXPECT_EQ(NewMesh("", 0, 0, 0, 0, 0, 0), nullptr);
    MaterialNames names;
    EXPECT_EQ(FindOrAddMaterial(*scene, names, "red"), nullptr);
    EXPECT_EQ(scene->materials, nullptr);
    // A table that cannot take in the list finds nothing and adds nothing.
    failing_alloc::Reset();
    // Added through the list alone, so the table has not seen this record and must take it in at
    // its next use.
    Material* red = FindOrAddMaterial(*scene, "red");
    failing_alloc::FailAfter(0);
    EXPECT_EQ(FindOrAddMaterial(*scene, names, "blue"), nullptr);
    EXPECT_EQ(Materials(*scene), std::vector<const Material*>{red});
    // The index comes out right even while the table cannot allocate: an existing material must
    // not be reported as missing.
    EXPECT_EQ(MaterialIndex(*scene, names, "red"), 0);
    // Lets three allocations through and fails the next, so NewMesh breaks off with part of its
    // arrays already made.
    failing_alloc::FailAfter(3);
    EXPECT_EQ(NewMesh("", 5, 5, 5, 5, 5, 5), nullptr);  // ASan reports what this would leak
    failing_alloc::Reset();
}

}  // namespace
