// The comparison of scenes that the round trips rely on: a scene that lost
// something is told from the one it came from.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>


#include "scene/alloc_block.h"
#include "scene/scene_lists.h"
#include "tests/descriptor/descriptor_fixture.h"

namespace {

void DropFaces(Mesh& mesh) {
    for (int32_t i = 0; i < mesh.faceCount; ++i) {
        Face& face = mesh.faces[i];
        for (int32_t* indices : {face.vertexIndices, face.normalIndices, face.uvIndices, face.extraIndices}) {
            ReleaseBlock(indices);
        }
    }
    ReleaseBlock(mesh.faces);
    mesh.faces = nullptr;
}

// The counts are compared with the rest of the record, so the face array
// itself has to be looked at: one that is gone while its count stayed.
TEST(SceneComparison, AMeshThatLostItsFacesIsToldFromTheOriginal) {
    const OwnedScene whole(NewScene());
    AppendToList(&whole->meshes, RichMesh(1, {3, 4}));
    const OwnedScene hollow(NewScene());
    Mesh* mesh = RichMesh(1, {3, 4});
    DropFaces(*mesh);
    AppendToList(&hollow->meshes, mesh);
    EXPECT_NONFATAL_FAILURE(ExpectSameScene(*whole, *hollow), "faces missing");
    EXPECT_NONFATAL_FAILURE(ExpectSameScene(*hollow, *whole), "faces added");

    const OwnedScene same(NewScene());
    AppendToList(&same->meshes, RichMesh(1, {3, 4}));
    ExpectSameScene(*whole, *same);
}

}  // namespace
