#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "scene/alloc_block.h"
#include "scene/scene.h"
#include "scene/scene_lists.h"
#include "tests/common/parsed_mesh.h"
#include "tests/scene/heap_in_use.h"
#include "tests/common/field_table.h"

namespace {

// Makes a record that is zero but for its name, so its links and arrays start null and its counts
// at 0. The name must fit the record's field with its terminator, as strcpy checks no length. The
// record needs a heap block of its own because the list's release frees it.
template <class Record>
Record* Named(const char* name) {
    auto* r = static_cast<Record*>(AllocZeroed(sizeof(Record)));
    std::strcpy(r->name, name);
    return r;
}

Scene* NewScene() { return InitScene(static_cast<Scene*>(AllocZeroed(sizeof(Scene)))); }

TEST(SceneModel, InitSceneSetsOnlyTheScenewideValues) {
    Scene* scene = NewScene();
    // 0.10000000149011612 is 0.1 rounded to single precision and widened again; the double 0.1
    // already differs from it in the ninth decimal.
    ExpectFields({
        {"globalAmbient.red", scene->globalAmbient.red, 0.10000000149011612},
        {"globalAmbient.green", scene->globalAmbient.green, 0.10000000149011612},
        {"globalAmbient.blue", scene->globalAmbient.blue, 0.10000000149011612},
        {"globalUnit", scene->globalUnit, 1.0},
        {"globalFps", scene->globalFps, 30.0},
        {"globalStart", double(scene->globalStart), 0},
        {"globalFrames", double(scene->globalFrames), 0},
    });
    EXPECT_STREQ(scene->globalName, "");
    EXPECT_EQ(scene->lights, nullptr);
    EXPECT_EQ(scene->meshes, nullptr);
    EXPECT_EQ(scene->materials, nullptr);
    FreeScene(scene);
}

TEST(SceneModel, AppendKeepsCallOrderAndEndsTheList) {
    Material* head = nullptr;
    Material* a = Named<Material>("a");
    Material* b = Named<Material>("b");
    Material* c = Named<Material>("c");
    // Left in place, this link would close the ring a, b, c, a, and a walk to the end of the list
    // would never stop.
    c->next = a;  // a stale link must not survive the append
    AppendToList(&head, a);
    AppendToList(&head, b);
    AppendToList(&head, c);
    EXPECT_EQ(head, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(c->next, nullptr);
    // Takes the head's address so that it can set the head to null as well as free the records.
    FreeList(&head);
    EXPECT_EQ(head, nullptr);
}

TEST(SceneModel, FindByNameIsExactAndTakesTheFirst) {
    Mesh* head = nullptr;
    EXPECT_EQ(FindByName(&head, "x"), nullptr);
    Mesh* first = Named<Mesh>("part");
    Mesh* second = Named<Mesh>("part");
    // Stands ahead of the others, so a search that ignored case would return this one instead of
    // first.
    AppendToList(&head, Named<Mesh>("Part"));
    AppendToList(&head, first);
    AppendToList(&head, second);
    EXPECT_EQ(FindByName(&head, "part"), first);
    EXPECT_EQ(FindByName(&head, "par"), nullptr);
    EXPECT_EQ(FindByName(&head, "parts"), nullptr);
    EXPECT_EQ(FindByName(&head, "PART"), nullptr);
    FreeList(&head);
}

// The block heap holds as much after the release as before the scene was
// built; a block released twice would show as less.
TEST(SceneModel, FreeSceneReleasesEveryOwnedArray) {
    // Taken before the scene exists, so the scene record itself must be given back too.
    const std::size_t before = HeapInUse();
    Scene* scene = NewScene();

    Mesh* mesh = Named<Mesh>("mesh");
    mesh->vertexCount = 1;
    mesh->vertices = static_cast<Vec3*>(AllocZeroed(sizeof(Vec3)));
    mesh->normalCount = 1;
    mesh->normals = static_cast<Vec3*>(AllocZeroed(sizeof(Vec3)));
    mesh->uvCount = 1;
    mesh->uvs = static_cast<Vec2*>(AllocZeroed(sizeof(Vec2)));
    mesh->lineCount = 1;
    mesh->lineColors = static_cast<Vec3*>(AllocZeroed(sizeof(Vec3)));
    mesh->lineFlags = static_cast<Vec3*>(AllocZeroed(sizeof(Vec3)));
    mesh->lineMaterials = static_cast<int32_t*>(AllocZeroed(sizeof(int32_t)));
    mesh->vertexNormalCount = 1;
    mesh->vertexNormals = static_cast<Vec3*>(AllocZeroed(sizeof(Vec3)));
    // Two faces, each with four index arrays, so releasing only the first face's arrays would
    // leave bytes behind.
    mesh->faceCount = 2;
    mesh->faces = static_cast<Face*>(AllocZeroed(2 * sizeof(Face)));
    for (int i = 0; i < 2; ++i) {
        Face& face = mesh->faces[i];
        face.cornerCount = 1;
        // Four bytes hold the one int32_t index that a cornerCount of 1 calls for.
        face.vertexIndices = static_cast<int32_t*>(AllocZeroed(4));
        face.normalIndices = static_cast<int32_t*>(AllocZeroed(4));
        face.uvIndices = static_cast<int32_t*>(AllocZeroed(4));
        face.extraIndices = static_cast<int32_t*>(AllocZeroed(4));
    }
    AppendToList(&scene->meshes, mesh);

    // A mesh that claims faces but has no face array releases no corners.
    Mesh* hollow = Named<Mesh>("hollow");
    hollow->faceCount = 5;
    AppendToList(&scene->meshes, hollow);

    AnimNode* node = Named<AnimNode>("node");
    // Three tracks on one list, each with its own keys: the release has to follow the links and
    // free the keys of each track, not just those of the head.
    for (int i = 0; i < 3; ++i) {
        AnimTrack* track = Named<AnimTrack>("track");
        track->keyCount = 1;
        track->keys = static_cast<AnimKey*>(AllocZeroed(sizeof(AnimKey)));
        AppendToList(&node->positionTrack, track);
    }
    // A track without keys, on another of the node's lists, so the release meets a null key array
    // and a second list head.
    AppendToList(&node->morphTrack, Named<AnimTrack>("empty"));
    AppendToList(&scene->animNodes, node);

    AppendToList(&scene->lights, Named<Light>("light"));
    AppendToList(&scene->cameras, Named<Camera>("camera"));
    AppendToList(&scene->materials, Named<Material>("material"));
    // Guards the final comparison: if HeapInUse gave the same number whatever was allocated,
    // before and after would match even with nothing released.
    ASSERT_GT(HeapInUse(), before + sizeof(Scene)) << "the heap does not show what it holds";
    FreeScene(scene);
    EXPECT_EQ(HeapInUse(), before);
}

// The descriptor's read back keeps a mesh's index lists in its faces block,
// behind the records; a face may still hold lists of its own. Each goes
// once: the block with the lists inside it, the others one by one.
TEST(SceneModel, FreeSceneReleasesIndexListsInsideTheFacesBlockWithIt) {
    const std::size_t before = HeapInUse();
    Scene* scene = NewScene();
    Mesh* mesh = Named<Mesh>("read back");
    constexpr int32_t kCorners = 3;
    constexpr std::size_t kRecords = 3 * sizeof(Face);
    auto* block = static_cast<unsigned char*>(AllocZeroed(kRecords + 2 * 4 * kCorners * sizeof(int32_t)));
    mesh->faceCount = 3;
    mesh->faces = reinterpret_cast<Face*>(block);
    int32_t* lists = reinterpret_cast<int32_t*>(block + kRecords);
    for (int i = 0; i < 2; ++i, lists += 4 * kCorners) {
        Face& face = mesh->faces[i];
        face.cornerCount = kCorners;
        face.vertexIndices = lists;
        face.normalIndices = lists + kCorners;
        face.uvIndices = lists + 2 * kCorners;
        face.extraIndices = lists + 3 * kCorners;
    }
    Face& own = mesh->faces[2];
    own.cornerCount = kCorners;
    for (int32_t** list : {&own.vertexIndices, &own.normalIndices, &own.uvIndices, &own.extraIndices}) {
        *list = static_cast<int32_t*>(AllocZeroed(kCorners * sizeof(int32_t)));
    }
    AppendToList(&scene->meshes, mesh);
    ASSERT_GT(HeapInUse(), before + sizeof(Scene)) << "the heap does not show what it holds";
    FreeScene(scene);
    EXPECT_EQ(HeapInUse(), before);
}

// The parse builds its scenes on reading threads that end before the scene
// is released: the pages of their blocks go back to the system with it, so
// that they do not stay in the open's memory beside what it takes next.
TEST(SceneModel, FreeSceneGivesBackThePagesOfThreadsThatEnded) {
    constexpr int32_t kFaces = 100000;
    const auto before = static_cast<int64_t>(HeapCommitted());
    Scene* scene = NewScene();
    AppendToList(&scene->meshes, ParsedTriangles(kFaces));
    const int64_t held = static_cast<int64_t>(HeapCommitted()) - before;
    ASSERT_GT(held, int64_t{4} << 20) << "the heap does not show what it holds";
    FreeScene(scene);
    // The heap keeps a little for itself, far less than the scene's pages.
    EXPECT_LT(static_cast<int64_t>(HeapCommitted()) - before, held / 4);
}

// There is no expectation here: the test passes if both calls return. The first has no scene at
// all, the second a scene whose lists are empty.
TEST(SceneModel, FreeSceneAcceptsNothingAndAnEmptyScene) {
    FreeScene(nullptr);
    FreeScene(NewScene());
}

}  // namespace
