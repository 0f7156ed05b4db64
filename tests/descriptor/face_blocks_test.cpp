// The face records and corner indices of a mesh large enough to be cut into
// parts on several threads: every face and corner lands where one thread
// writing them in order would put it, whatever corner counts and missing
// index arrays the faces before it had; and the index arrays that the
// parts release go back to the system.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "descriptor/face_blocks.h"
#include "descriptor/face_record_codec.h"
#include "scene/alloc_block.h"
#include "scene/block_heap.h"
#include "tests/common/parsed_mesh.h"
#include "tests/scene/heap_in_use.h"

namespace {

constexpr int32_t kFaces = 300001;  // several parts of whole faces, the last one uneven
constexpr int32_t kMostCorners = 6;

// Faces whose corner counts run 0 to 6 and back below 0, each face's index
// arrays a window of its own into shared ramps, so that a corner written at
// another face's place shows a different value; some faces lack arrays.
struct Faces {
    std::vector<int32_t> ramps[4];
    std::vector<Face> faces;

    Faces() {
        for (int k = 0; k < 4; ++k) {
            ramps[k].resize(kFaces + kMostCorners);
            for (int32_t i = 0; i < kFaces + kMostCorners; ++i) ramps[k][i] = i * 4 + k + 1;
        }
        faces.resize(kFaces);
        for (int32_t i = 0; i < kFaces; ++i) {
            Face& face = faces[i];
            face.cornerCount = i % 9 - 2;
            face.vertexIndices = ramps[0].data() + i;
            face.normalIndices = i % 5 == 0 ? nullptr : ramps[1].data() + i;
            face.uvIndices = i % 7 == 0 ? nullptr : ramps[2].data() + i;
            face.extraIndices = ramps[3].data() + i;
            face.faceKind = i;
            face.materialIndex = -i;
            face.reserved = static_cast<uint32_t>(i) * 3u;
        }
    }
};

TEST(FaceParts, GatherEveryCornerInFaceOrder) {
    const Faces model;
    std::vector<int32_t> expected;
    for (const Face& face : model.faces) {
        for (int32_t corner = 0; corner < face.cornerCount; ++corner) {
            for (const int32_t* indices : {face.vertexIndices, face.normalIndices, face.uvIndices, face.extraIndices}) {
                expected.push_back(indices != nullptr ? indices[corner] : 0);
            }
        }
    }
    FaceParts parts(model.faces.data(), kFaces);
    ASSERT_EQ(parts.CornerTotal() * 4, static_cast<int64_t>(expected.size()));
    std::vector<int32_t> gathered(expected.size() + 1, -1);
    parts.StartCorners(gathered.data());
    // Read while the workers live: FinishCorners waits for every part.
    parts.FinishCorners();
    EXPECT_EQ(gathered.back(), -1) << "written past the corners";
    gathered.pop_back();
    EXPECT_EQ(gathered, expected);
}

TEST(FaceParts, EncodeEveryRecordAtItsPlace) {
    const Faces model;
    std::vector<unsigned char> expected(int64_t{kFaces} * kFaceRecordSize);
    EncodeFaceRecords(model.faces.data(), kFaces, expected.data());
    std::vector<unsigned char> encoded(expected.size() + 1, 0xA5);
    FaceParts(model.faces.data(), kFaces).EncodeRecords(encoded.data());
    EXPECT_EQ(encoded.back(), 0xA5) << "written past the records";
    encoded.pop_back();
    EXPECT_EQ(encoded, expected);
}

// A large mesh as the parse leaves it: built on a thread that has ended,
// every face with four index arrays of its own. Released part by part on
// the workers, the arrays' pages go back to the system before the rest of
// the mesh goes, and the mesh then goes without them.
TEST(FaceParts, ReleasedIndexArraysGiveTheirPagesBack) {
    constexpr int32_t kParsedFaces = 200000;  // several parts
    const auto before = static_cast<int64_t>(HeapCommitted());
    Mesh* mesh = ParsedTriangles(kParsedFaces);
    const int64_t held = static_cast<int64_t>(HeapCommitted()) - before;
    const int64_t facesBlock = int64_t{kParsedFaces} * int64_t{sizeof(Face)};
    ASSERT_GT(held, facesBlock + (int64_t{4} << 20)) << "the heap does not show what it holds";
    {
        FaceParts parts(mesh->faces, mesh->faceCount);
        parts.StartReleasing(*mesh);
        parts.FinishReleasing();
    }
    EXPECT_EQ(mesh->faceCount, 0);
    ASSERT_NE(mesh->faces, nullptr) << "the face records go with the rest of the mesh";
    // The heap keeps a little for itself, far less than the arrays' pages.
    EXPECT_LT(static_cast<int64_t>(HeapCommitted()) - before, facesBlock + (held - facesBlock) / 4);
    FreeMeshArrays(*mesh);
    ReleaseBlock(mesh);
    CollectHeap();
    EXPECT_LT(static_cast<int64_t>(HeapCommitted()) - before, held / 4);
}

TEST(FaceParts, NoFacesHaveNoCorners) {
    EXPECT_EQ(FaceParts(nullptr, 5).CornerTotal(), 0);
    const Faces model;
    EXPECT_EQ(FaceParts(model.faces.data(), -1).CornerTotal(), 0);
}

}  // namespace
