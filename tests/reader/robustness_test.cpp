// Input that no exporter writes and memory that runs out: the reader
// answers a scene or nothing, and keeps nothing it allocated either way
// (the native build's leak checker sees to the second half).
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <sstream>
#include <string>

#include "reader/obj_reader.h"
#include "tests/reader/test_files.h"
#include "tests/common/failing_alloc.h"

namespace {

// Small enough to load once per failing allocation, yet it takes each path: all three corner
// forms, indices from both ends, and a ten-corner face between two that return to the same
// material.
const char* const kSmallOBJ =
    "mtllib lib.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nvt 1 1\nvn 0 0 1\n"
    "usemtl red\nf 1/1/1 2/2/1 3/1/1\nusemtl blue\nf 1 2 3 4 -1 -2 -3 -4 1 2\nusemtl red\nf 2//1 3//1 4//1\n";
// The names overlap only in part: green is defined but no face uses it, and blue is used but not
// defined, so a material has to be added from either side.
const char* const kSmallMTL = "newmtl red\nKd 1 0 0\nd 0.5\nnewmtl green\nTr 0.5\nmap_Kd -s 1 1 1 g.png\n";

TEST(ReaderRobustness, EveryFailedAllocationGivesNoSceneAndKeepsNothing) {
    const TempFolder folder;
    folder.Write("lib.mtl", kSmallMTL);
    const std::u16string path = folder.Write("small.obj", kSmallOBJ).u16string();
    // Blocks of 16 bytes are shorter than several of the lines, so a load needs many reads and a
    // statement runs across their ends; the second size is the reader's own.
    for (const std::size_t block : {std::size_t{16}, kReadBlockSize}) {
        const std::size_t sites = failing_alloc::ForEachFailurePoint([&](bool failing) {
            // The scene is held inside the callback, so it is released before the next run begins
            // and a leak shows up as this run's.
            const ScenePtr scene(LoadOBJScene(path.c_str(), block));
            if (failing) {
                EXPECT_EQ(scene, nullptr) << "after " << failing_alloc::Calls() << " allocations";
            } else {
                ASSERT_NE(scene, nullptr);
                EXPECT_EQ(OnlyMesh(*scene).faceCount, 3);
                // The texts name red, green and blue; the fourth material is one that no text
                // names.
                EXPECT_EQ(Materials(*scene).size(), 4u);
            }
        });
        // Guards the test itself: if the hook saw no allocations, the callback would never run
        // with `failing` set and the checks on it would pass unseen.
        EXPECT_GT(sites, 20u);
    }
}

// Loads the bytes as an OBJ file; the scene must at least hang together.
ScenePtr LoadBytes(const std::string& bytes) {
    ScenePtr scene = LoadText(bytes);
    if (scene == nullptr) {
        ADD_FAILURE() << "no scene";
        return scene;
    }
    const Mesh& mesh = OnlyMesh(*scene);
    for (int32_t i = 0; i < mesh.faceCount; ++i) {
        EXPECT_GE(mesh.faces[i].cornerCount, 0);
        // Holds for faces before the first "usemtl" too: each face has a material, so code that
        // indexes the list by it needs no case for -1.
        EXPECT_GE(mesh.faces[i].materialIndex, 0);
    }
    return scene;
}

TEST(ReaderRobustness, BinaryGarbageAndZeroBytesReadAsText) {
    // A fixed seed gives the same bytes on each run, so a failing round can be repeated.
    std::mt19937 random(3);
    for (int round = 0; round < 20; ++round) {
        std::string bytes;
        for (int i = 0; i < 20000; ++i) bytes.push_back(static_cast<char>(random()));
        // Statements among the garbage keep the parser busy.
        for (std::size_t at = 0; at < bytes.size(); at += 1 + random() % 200) {
            // The step can be shorter than the word just inserted, so a word may also land inside
            // another and break it, as "\nv" after one byte of "\nusemtl ".
            static const char* const words[] = {"\nv ", "\nf ", "\nvt ", "\nusemtl ", "\nmtllib ", "/", "//", "-"};
            bytes.insert(at, words[random() % std::size(words)]);
        }
        LoadBytes(bytes);
    }
    static constexpr char kZeros[] = "v 1\0 2 3\nv 4 5 6\n\0\0\0f 1 2\n";
    // The length is passed because a plain C string would end at the first zero byte, after "v 1";
    // the 1 taken off is the literal's own terminator.
    const ScenePtr zeros = LoadBytes(std::string(kZeros, sizeof kZeros - 1));
    EXPECT_EQ(OnlyMesh(*zeros).vertexCount, 2);
    // The zero byte cuts the line to "v 1", so the file's y, which is the scene's z, has no word
    // and reads as 0.
    EXPECT_EQ(OnlyMesh(*zeros).vertices[0].z, 0.0);
    // This line starts with zero bytes, so it is empty and its "f" is never seen.
    EXPECT_EQ(OnlyMesh(*zeros).faceCount, 0);
}

TEST(ReaderRobustness, OddNumbersAndIndicesAreStoredAsRead) {
    const ScenePtr scene = LoadBytes(
        "v 1e999 -0 0x1p3\nv nan inf -inf\nv 1e-400 4.9e-324 -1e400\n"
        "f 2147483647 -2147483648 99999999999 -99999999999 0 -0\n");
    const Mesh& mesh = OnlyMesh(*scene);
    ASSERT_EQ(mesh.vertexCount, 3);
    EXPECT_TRUE(std::isinf(mesh.vertices[0].x));
    EXPECT_TRUE(std::signbit(mesh.vertices[0].z));  // the file's y, -0
    ASSERT_EQ(mesh.faceCount, 1);
    EXPECT_EQ(mesh.faces[0].cornerCount, 6);
    // Indices from the front lose one, 2147483647 giving 2147483646; negative ones are added to
    // the vertex count of 3; 0 and -0 both become -1. The two that do not fit 32 bits are checked
    // only for being counted as corners.
    EXPECT_EQ(mesh.faces[0].vertexIndices[0], 2147483646);
    EXPECT_EQ(mesh.faces[0].vertexIndices[1], 3 + INT32_MIN);
    EXPECT_EQ(mesh.faces[0].vertexIndices[4], -1);
    EXPECT_EQ(mesh.faces[0].vertexIndices[5], -1);
}

TEST(ReaderRobustness, HugeLinesFacesAndRepeatedLibraries) {
    // A line is read whole, however long: the face keeps every corner.
    std::string corners = "f";
    for (int i = 0; i < 100000; ++i) corners += " " + std::to_string(i % 7 + 1) + "/1/-1";
    std::istringstream held(corners);
    // Counts the words the line really holds, less the "f", so the expectation comes from the text
    // and not from the loop bound.
    const auto heldCorners = std::distance(std::istream_iterator<std::string>(held), {}) - 1;
    const ScenePtr face = LoadBytes("v 0 0 0\n" + corners + "\n");
    ASSERT_EQ(OnlyMesh(*face).faceCount, 1);
    ASSERT_EQ(OnlyMesh(*face).faces[0].cornerCount, heldCorners);
    // The last corner is written for i = 99999: 99999 % 7 + 1 is 5, stored as 4.
    EXPECT_EQ(OnlyMesh(*face).faces[0].vertexIndices[heldCorners - 1], (heldCorners - 1) % 7);

    // One byte and 16383 times two make exactly 32767 bytes, the length at which a line buffer is
    // full before the line end is seen.
    std::string most = "f";
    while (most.size() < 32767) most += " 1";
    const ScenePtr full = LoadBytes(most + "\n");
    EXPECT_EQ(OnlyMesh(*full).faces[0].cornerCount, 16383);

    // A 100 MB line of blanks and words ends in a statement of its own.
    std::string line(100u << 20, ' ');
    for (std::size_t at = 1000; at < line.size(); at += 32749) line[at] = 'x';
    line += "\nv 1 2 3";
    const ScenePtr longLine = LoadBytes(line);
    // The words on the long line are no statement, and the "v" after it must still be recognised
    // as the start of a line.
    EXPECT_EQ(OnlyMesh(*longLine).vertexCount, 1);

    std::string libraries;
    for (int i = 0; i < 5000; ++i) libraries += "mtllib lib.mtl\n";
    const ScenePtr repeated = LoadText(libraries + "usemtl red\nf 1\n", {{"lib.mtl", "newmtl red\nKd 1 0 0\n"}});
    ASSERT_NE(repeated, nullptr);
    // Red is one record however often its library is named; the other is the one that no text
    // names.
    EXPECT_EQ(Materials(*repeated).size(), 2u);
}

TEST(ReaderRobustness, AFileThatEndsInAStatementKeepsWhatItHolds) {
    for (const char* text : {"v 1 2", "v 1 2 3\nf 1/", "f 1 2 3\nusemtl", "mtllib", "v 1 2 3\nvt 0.5"}) {
        LoadBytes(text);
    }
    const ScenePtr scene = LoadBytes("v 1 2 3\nf 1/");
    ASSERT_EQ(OnlyMesh(*scene).faceCount, 1);
    // The slash with nothing after it does not cost the face its corner: vertex 1 is stored as 0.
    EXPECT_EQ(OnlyMesh(*scene).faces[0].vertexIndices[0], 0);
}

TEST(ReaderRobustness, GarbageLibrariesAreReadAsText) {
    std::mt19937 random(11);
    std::string garbage;
    for (int i = 0; i < 50000; ++i) garbage.push_back(static_cast<char>(random()));
    for (std::size_t at = 0; at < garbage.size(); at += 1 + random() % 100) {
        static const char* const words[] = {"\nnewmtl ", "\nKd ", "\nd ", "\nTr ", "\nNs ", "\nillum ", "\nmap_Kd -s "};
        garbage.insert(at, words[random() % std::size(words)]);
    }
    const ScenePtr scene = LoadText("mtllib lib.mtl\n", {{"lib.mtl", garbage}});
    ASSERT_NE(scene, nullptr);
    // A name of arbitrary length and bytes must end inside its array; strlen would run past it if
    // the terminator were missing.
    for (const Material* m : Materials(*scene)) EXPECT_LT(std::strlen(m->maps[0].fileName), sizeof m->maps[0].fileName);
}

}  // namespace
