#include "reader/scene_building.h"

#include <gtest/gtest.h>

#include <string>

#include "scene/alloc_block.h"
#include "scene/scene_lists.h"
#include "tests/reader/test_files.h"
#include "tests/common/failing_alloc.h"
#include "tests/common/field_table.h"

namespace {

struct MeshRelease {
    void operator()(Mesh* mesh) const {
        Scene* scene = static_cast<Scene*>(AllocZeroed(sizeof(Scene)));
        scene->meshes = mesh;
        FreeScene(scene);
    }
};

ScenePtr NewScene() { return ScenePtr(InitScene(static_cast<Scene*>(AllocZeroed(sizeof(Scene))))); }

TEST(SceneBuilding, ArraysDoubleWhenFull) {
    const std::unique_ptr<Mesh, MeshRelease> mesh(NewMesh("", 0, 0, 0, 0, 0, 0));
    int32_t capacity = 8;
    std::vector<int32_t> capacities;
    for (int i = 0; i < 17; ++i) {
        ASSERT_TRUE(AppendVertex(*mesh, i, 10.0 + i, 20.0 + i, capacity));
        capacities.push_back(capacity);
    }
    EXPECT_EQ(capacities[7], 8);
    EXPECT_EQ(capacities[8], 16);
    EXPECT_EQ(capacities[15], 16);
    EXPECT_EQ(capacities[16], 32);
    ASSERT_EQ(mesh->vertexCount, 17);
    for (int i = 0; i < 17; ++i) {
        // Y up in the file becomes Z up in the scene.
        EXPECT_EQ(mesh->vertices[i].x, i);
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
    EXPECT_EQ(capacity, 300);
    EXPECT_EQ(mesh->uvCount, 201);
    EXPECT_EQ(mesh->uvs[199].u, 199.0);
    EXPECT_EQ(mesh->uvs[200].u, 200.0);

    // When neither can be had the mesh stays as it was.
    for (int i = 201; i < 300; ++i) ASSERT_TRUE(AppendUV(*mesh, i, 0.5, capacity));
    failing_alloc::FailAbove(300 * sizeof(Vec2));
    EXPECT_FALSE(AppendUV(*mesh, 300, 0.5, capacity));
    EXPECT_EQ(capacity, 300);
    EXPECT_EQ(mesh->uvCount, 300);
    EXPECT_EQ(mesh->uvs[299].u, 299.0);
    failing_alloc::Reset();
}

// Near the end of memory a large array grows by an eighth, so that reaching
// the limit copies it a few times, not once for every hundred entries.
TEST(SceneBuilding, ALargeArrayThatCannotDoubleGrowsByAnEighth) {
    const std::unique_ptr<Mesh, MeshRelease> mesh(NewMesh("", 0, 0, 0, 0, 0, 0));
    int32_t capacity = 8000;
    for (int i = 0; i < 8000; ++i) ASSERT_TRUE(AppendUV(*mesh, i, 0.5, capacity));
    failing_alloc::FailAbove(12000 * sizeof(Vec2));
    std::vector<int32_t> capacities;
    int i = 8000;
    for (; AppendUV(*mesh, i, 0.5, capacity); ++i) {
        if (capacities.empty() || capacities.back() != capacity) capacities.push_back(capacity);
    }
    failing_alloc::Reset();
    EXPECT_EQ(capacities, (std::vector<int32_t>{9000, 10125, 11390}));
    EXPECT_EQ(i, 11390);
    EXPECT_EQ(mesh->uvCount, 11390);
    EXPECT_EQ(mesh->uvs[11389].u, 11389.0);
}

TEST(SceneBuilding, ReservedRoomKeepsTheFacesAndIsNeverAFailure) {
    const std::unique_ptr<Mesh, MeshRelease> mesh(NewMesh("", 0, 0, 0, 0, 0, 0));
    int32_t capacity = 8;
    for (int i = 0; i < 8; ++i) {
        Face face{};
        face.materialIndex = i;
        ASSERT_TRUE(AppendFace(*mesh, face, capacity));
    }
    // Room that cannot be had leaves the array as it was.
    failing_alloc::FailAbove(100 * sizeof(Face));
    ReserveFaces(*mesh, 1000, capacity);
    EXPECT_EQ(capacity, 8);
    failing_alloc::Reset();
    ReserveFaces(*mesh, 4, capacity);
    EXPECT_EQ(capacity, 8);
    ReserveFaces(*mesh, 1000, capacity);
    EXPECT_EQ(capacity, 1000);
    for (int i = 8; i < 1000; ++i) {
        Face face{};
        face.materialIndex = i;
        ASSERT_TRUE(AppendFace(*mesh, face, capacity));
    }
    EXPECT_EQ(capacity, 1000);
    ASSERT_EQ(mesh->faceCount, 1000);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(mesh->faces[i].materialIndex, i);
}

TEST(SceneBuilding, NewMeshAndMaterialStartWithTheirValues) {
    const std::unique_ptr<Mesh, MeshRelease> mesh(NewMesh("m", 2, 1, 3, 0, 2, 0));
    EXPECT_STREQ(mesh->name, "m");
    EXPECT_EQ(mesh->vertexCount, 2);
    EXPECT_NE(mesh->vertices, nullptr);
    EXPECT_NE(mesh->faces, nullptr);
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
    for (int i = 0; i < 16; ++i) EXPECT_EQ(mesh->matrix[i], i % 5 == 0 ? 1.0 : 0.0) << i;

    std::unique_ptr<Material, decltype(&ReleaseBlock)> m(NewMaterial(), &ReleaseBlock);
    EXPECT_STREQ(m->name, "");
    ExpectFields({
        {"ambient.red", m->ambient.red, 30.0 / 255.0},
        {"ambient.blue", m->ambient.blue, 0.11764705882352941},
        {"diffuse.green", m->diffuse.green, 0.7529411764705882},
        {"specular.blue", m->specular.blue, 0.7529411764705882},
        {"emissive.red", m->emissive.red, 0.0},
        {"shininess", m->shininess, 0.2},
        {"shininess2", m->shininess2, 1.0},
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

TEST(SceneBuilding, MaterialsAreFoundByExactNameAndKeepTheirIndex) {
    const ScenePtr scene = NewScene();
    EXPECT_EQ(MaterialIndex(*scene, "red"), -1);
    Material* red = FindOrAddMaterial(*scene, "red");
    EXPECT_EQ(FindOrAddMaterial(*scene, "red"), red);
    Material* upper = FindOrAddMaterial(*scene, "Red");
    EXPECT_NE(upper, red);
    EXPECT_EQ(MaterialIndex(*scene, "red"), 0);
    EXPECT_EQ(MaterialIndex(*scene, "Red"), 1);
    EXPECT_EQ(MaterialIndex(*scene, "blue"), -1);
}

TEST(SceneBuilding, LongNamesAreCutToTheFieldBeforeTheyAreLookedUp) {
    const ScenePtr scene = NewScene();
    const std::string base(78, 'n');
    // Two names that differ after the field's end are one material.
    Material* first = FindOrAddMaterial(*scene, (base + "a-one").c_str());
    EXPECT_EQ(FindOrAddMaterial(*scene, (base + "a-two").c_str()), first);
    EXPECT_EQ(std::string(first->name), base + "a");
    EXPECT_EQ(MaterialIndex(*scene, (base + "a-three").c_str()), 0);
    // A two-byte character across the cut goes whole.
    Material* accented = FindOrAddMaterial(*scene, (base + "\xC3\xA9").c_str());
    EXPECT_EQ(std::string(accented->name), base);
    EXPECT_EQ(MaterialIndex(*scene, (base + "\xC3\xA9").c_str()), 1);
}

TEST(SceneBuilding, FailedAllocationsLeaveTheSceneAsItWas) {
    const ScenePtr scene = NewScene();
    failing_alloc::FailAfter(0);
    EXPECT_EQ(FindOrAddMaterial(*scene, "red"), nullptr);
    EXPECT_EQ(scene->materials, nullptr);
    EXPECT_EQ(NewMesh("", 0, 0, 0, 0, 0, 0), nullptr);
    failing_alloc::FailAfter(3);
    EXPECT_EQ(NewMesh("", 5, 5, 5, 5, 5, 5), nullptr);  // ASan reports what this would leak
    failing_alloc::Reset();
}

}  // namespace
