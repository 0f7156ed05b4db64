// Scenes written into a handle and read back come back field by field.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "descriptor/descriptor_reader.h"
#include "scene/scene_lists.h"
#include "tests/descriptor/descriptor_fixture.h"

namespace {

class RoundTrip : public DescriptorTest {};

TEST_F(RoundTrip, EveryRecordAndArrayComesBack) {
    const OwnedScene scene(RichScene());
    ExpectSameScene(*scene, *Read(Write(scene.get())));
}

// The host's list service with its item counts counted, list by list.
std::map<ListRef, int> countsAsked;
ServiceStatus HOSTCALL CountedItemCount(ListRef list, int32_t* count) {
    ++countsAsked[list];
    return standin::ListServiceTable().itemCount(list, count);
}

// Every list of the scene, the maps of each material, the pivots of each
// node and the keys of each track among them, is asked for its count once.
TEST_F(RoundTrip, EachListIsAskedForItsCountOnce) {
    const OwnedScene scene(RichScene());
    const HostHandle handle = Write(scene.get());
    ListService counted = ls;
    counted.itemCount = CountedItemCount;
    countsAsked.clear();
    Scene* read = nullptr;
    ASSERT_EQ(ReadSceneDescriptor(&ds, &counted, handle, &read), 1);
    const OwnedScene owned(read);
    ExpectSameScene(*scene, *read);
    EXPECT_GT(countsAsked.size(), 10u);
    for (const auto& [list, asked] : countsAsked) EXPECT_EQ(asked, 1) << "list " << list;
}

TEST_F(RoundTrip, SceneWithoutRecords) {
    const OwnedScene scene(NewScene());
    ExpectSameScene(*scene, *Read(Write(scene.get())));
}

TEST_F(RoundTrip, SceneOfAnEmptyFile) {
    const OwnedScene scene(NewScene());
    AppendToList(&scene->meshes, ReaderMesh());
    AppendToList(&scene->materials, ReaderMaterial());
    ExpectSameScene(*scene, *Read(Write(scene.get())));
}

TEST_F(RoundTrip, ThreeMeshesKeepTheirOrder) {
    const OwnedScene scene(NewScene());
    AppendToList(&scene->meshes, RichMesh(1, {3}));
    AppendToList(&scene->meshes, RichMesh(2, {0, 4}));
    AppendToList(&scene->meshes, RichMesh(3, {3, 3}));
    ExpectSameScene(*scene, *Read(Write(scene.get())));
}

// Texts that fill their fields up to the terminator are not cut on the way
// back, map file names included.
TEST_F(RoundTrip, TextsThatFillTheirFields) {
    const OwnedScene scene(RichScene());
    std::memset(scene->globalName, 'g', sizeof scene->globalName - 1);
    std::memset(scene->lights->name, 'l', sizeof scene->lights->name - 1);
    std::memset(scene->cameras->name, 'c', sizeof scene->cameras->name - 1);
    std::memset(scene->meshes->name, 'm', sizeof scene->meshes->name - 1);
    std::memset(scene->materials->name, 't', sizeof scene->materials->name - 1);
    std::memset(scene->animNodes->instanceName, 'i', sizeof scene->animNodes->instanceName - 1);
    std::memset(scene->animNodes->positionTrack->name, 'k', sizeof scene->animNodes->positionTrack->name - 1);
    for (TextureMap& map : scene->materials->maps) std::memset(map.fileName, 'f', sizeof map.fileName - 1);
    ExpectSameScene(*scene, *Read(Write(scene.get())));
}

// A name that fills its whole field without a terminator goes out cut to
// the field, and comes back as long as a field with its terminator holds.
TEST_F(RoundTrip, UnterminatedNameIsCutToItsField) {
    const OwnedScene scene(NewScene());
    Light* light = RichLight(1);
    std::memset(light->name, 'n', sizeof light->name);
    AppendToList(&scene->lights, light);
    const Scene* back = Read(Write(scene.get()));
    EXPECT_EQ(std::string(back->lights->name), std::string(sizeof light->name - 1, 'n'));
}

// Flags come back as 0 or 1, except a key's quaternion flag, which comes
// back as the byte that was sent.
TEST_F(RoundTrip, FlagBytes) {
    const OwnedScene scene(RichScene());
    scene->lights->attenuate = 7;
    scene->cameras->orthographic = 9;
    scene->meshes->hasMaterial = 2;
    scene->materials->decal = 0x80;
    scene->animNodes->bodyFlag = 3;
    scene->animNodes->positionTrack->keys[0].useQuaternion = 7;
    const Scene* back = Read(Write(scene.get()));
    EXPECT_EQ(back->lights->attenuate, 1);
    EXPECT_EQ(back->cameras->orthographic, 1);
    EXPECT_EQ(back->meshes->hasMaterial, 1);
    EXPECT_EQ(back->materials->decal, 1);
    EXPECT_EQ(back->animNodes->bodyFlag, 1);
    EXPECT_EQ(back->animNodes->positionTrack->keys[0].useQuaternion, 7);
}

// 'facl' holds the 32-bit face record, little-endian, whatever the
// sender's pointer width; 'faci' four values per corner.
TEST_F(RoundTrip, FaceRecordsAndCornerIndicesOnTheWire) {
    const OwnedScene scene(NewScene());
    Mesh* mesh = RichMesh(1, {3, 0});
    mesh->faces[0].materialIndex = -2;
    mesh->faces[0].reserved = 0x01020304;
    mesh->faces[1].faceKind = 0x7fffffff;
    AppendToList(&scene->meshes, mesh);
    const DescriptorRef top = TreeOf(Write(scene.get()));
    const DescriptorRef object = ObjectAt(ListAt(top, "mshl"_fcc), 0, "msho"_fcc);

    int32_t size = 0;
    ds.getDataSize(object, "facl"_fcc, &size);
    ASSERT_EQ(size, 72);
    std::vector<unsigned char> facl(72);
    ds.getData(object, "facl"_fcc, facl.data());
    const auto word = [&](int face, int index) {
        const unsigned char* at = facl.data() + face * 36 + index * 4;
        return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
    };
    const auto address = [](const int32_t* array) {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(array));
    };
    const Face& first = mesh->faces[0];
    const uint32_t expected[2][9] = {
        {3, address(first.vertexIndices), 87, 1, 0xfffffffe, address(first.normalIndices),
         address(first.extraIndices), address(first.uvIndices), 0x01020304},
        {0, 0, 0x7fffffff, 1, static_cast<uint32_t>(mesh->faces[1].materialIndex), 0, 0, 0, mesh->faces[1].reserved},
    };
    for (int face = 0; face < 2; ++face) {
        for (int index = 0; index < 9; ++index) {
            EXPECT_EQ(word(face, index), expected[face][index]) << "face " << face << " word " << index;
        }
    }
    // Where the face record is the runtime's, the block is the faces as they lie in memory.
    if constexpr (sizeof(Face) == 36) {
        EXPECT_EQ(std::memcmp(facl.data(), mesh->faces, 72), 0);
    }

    ds.getDataSize(object, "faci"_fcc, &size);
    ASSERT_EQ(size, 48);
    int32_t faci[12];
    ds.getData(object, "faci"_fcc, faci);
    for (int corner = 0; corner < 3; ++corner) {
        EXPECT_EQ(faci[corner * 4], first.vertexIndices[corner]);
        EXPECT_EQ(faci[corner * 4 + 1], first.normalIndices[corner]);
        EXPECT_EQ(faci[corner * 4 + 2], first.uvIndices[corner]);
        EXPECT_EQ(faci[corner * 4 + 3], first.extraIndices[corner]);
    }
}

// Keys that only a host reads have no effect on the scene read back.
TEST_F(RoundTrip, VersionAndFaceTotalAreNotRead) {
    const OwnedScene scene(RichScene());
    const DescriptorRef top = TreeOf(Write(scene.get()));
    ds.setInt32(top, "VrsM"_fcc, 77);
    ds.setInt32(top, "VrsN"_fcc, -3);
    ds.setInt32(top, "plyc"_fcc, 123456);
    ExpectSameScene(*scene, *Read(HandleOf(top)));
}

}  // namespace
