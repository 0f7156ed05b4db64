// Scenes as the OBJ reader makes them, from small texts and from every file
// of the corpus, written into a handle and read back field by field.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/corpus.h"
#include "tests/descriptor/descriptor_fixture.h"
#include "tests/reader/test_files.h"

namespace {

// Turns OBJ text into a scene, writes that scene into a handle, reads it back and compares the
// two. The tests differ in where the text comes from: short strings for single features, a
// generated model for size, and the corpus for files found on disk. Each scene goes through one
// shared check, which gives up on a null scene before it compares anything.
class ObjRoundTrip : public DescriptorTest {
protected:
    void ExpectRoundTrip(const Scene* scene) {
        ASSERT_NE(scene, nullptr);
        const Scene* back = Read(Write(scene));
        ASSERT_NE(back, nullptr);
        ExpectSameScene(*scene, *back);
    }
};

// Four positions, three texture coordinates and two normals, which bound the indices the face
// lines may use. Counted from the end, -4 is the first position, -3 the first texture coordinate
// and -2 the first normal. The text ends in a newline, so face lines can be appended directly.
constexpr char kTriangle[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nvn 0 1 0\n";

struct ObjText {
    const char* what;
    std::string obj;
    std::vector<std::pair<std::string, std::string>> files;
};

TEST_F(ObjRoundTrip, SmallTexts) {
    const std::string mtl =
        "newmtl plain\nKd 0.5 0.25 1\n"
        "newmtl mapped\nKa 0.1 0.2 0.3\nKs 1 1 1\nNs 20\nd 0.5\nillum 2\n"
        "map_Kd -s 2 2 1 wood.png\nmap_Ks shine.png\nmap_Ka -o 0.5 0 0 dark.png\nbump -bm 0.3 bumps.png\n"
        "map_D -clamp on mask.png\n";
    const ObjText texts[] = {
        {"an empty file", "", {}},
        {"faces with and without texture coordinates and normals",
         std::string(kTriangle) + "f 1 2 3\nf 1/1 2/2 3/3\nf 1//1 2//2 3//1\nf 1/1/1 2/2/2 3/3/1 4/1/2\n",
         {}},
        {"negative indices", std::string(kTriangle) + "f -4 -3 -2\nf -4/-3/-2 -3/-2/-1 -1/-1/-2\n", {}},
        {"a face of one corner and one of many", std::string(kTriangle) + "f 1\nf 1 2 4 3 1 2 4 3\n", {}},
        {"materials with their maps",
         std::string("mtllib looks.mtl\n") + kTriangle +
             "usemtl mapped\nf 1/1/1 2/2/1 3/3/1\nusemtl plain\nf 2 4 3\nusemtl none\nf 1 2 4\n",
         {{"looks.mtl", mtl}}},
    };
    for (const ObjText& text : texts) {
        SCOPED_TRACE(text.what);
        const ScenePtr scene = LoadText(text.obj, text.files);
        ExpectRoundTrip(scene.get());
    }
}

// A model whose faces come back on threads: faces of three, four and ten
// corners, the last more than a face sets aside without a block.
TEST_F(ObjRoundTrip, AModelLargeEnoughForThreads) {
    constexpr int kPositions = 10000;
    constexpr int kFaces = 200000;
    std::string obj;
    for (int i = 0; i < kPositions; ++i) {
        const std::string at = std::to_string(i % 100) + " " + std::to_string(i / 100);
        obj += "v " + at + " " + std::to_string(i % 7) + "\nvt 0." + std::to_string(i % 10) + " 0.5\nvn 0 " + at + "\n";
    }
    for (int face = 0; face < kFaces; ++face) {
        // Four faces in a row have 3 + 4 + 3 + 10 = 20 corners, so the whole model has 1,000,000.
        constexpr int kCorners[] = {3, 4, 3, 10};
        obj += "f";
        for (int corner = 0; corner < kCorners[face % 4]; ++corner) {
            // OBJ indices start at 1, and the remainder keeps them within 1 to 10000: face 9999,
            // corner 1 gives 10006 % 10000 + 1 = 7. One index serves all three lists because each
            // has 10000 entries.
            const std::string index = std::to_string((face + corner * 7) % kPositions + 1);
            obj += " " + index + "/" + index + "/" + index;
        }
        obj += "\n";
    }
    const ScenePtr scene = LoadText(obj, {});
    ExpectRoundTrip(scene.get());
}

TEST_F(ObjRoundTrip, EveryCorpusFile) {
    SKIP_WITHOUT_CORPUS();
    const std::vector<std::filesystem::path> files = corpus::Files({".obj"});
    EXPECT_GE(files.size(), 200u);
    for (const std::filesystem::path& path : files) {
        SCOPED_TRACE(path.string());
        const ScenePtr scene = Load(path);
        ExpectRoundTrip(scene.get());
        // A failed ASSERT leaves only the helper, so the loop has to stop itself.
        if (HasFailure()) return;
    }
}

}  // namespace
