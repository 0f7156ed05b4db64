// A file read in chunks on several threads gives the scene that reading it
// line by line on the calling thread gives, field by field and array by
// array: for the corpus, and for random texts whose chunk boundaries fall
// next to the statements that depend on the lines before them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "reader/obj_chunks.h"
#include "reader/obj_reader.h"
#include "reader/reader_threads.h"
#include "tests/reader/random_obj.h"
#include "tests/reader/test_files.h"
#include "tests/common/scene_compare.h"
#include "tests/common/corpus.h"
#include "tests/common/failing_alloc.h"

namespace fs = std::filesystem;

namespace {

// One way to read a file. A chunk size can be given with a single thread too, which tests the
// cutting into chunks apart from the threading.
struct Split {
    int threads;
    std::size_t chunkSize;
};

OBJReadSettings Settings(int threads, std::size_t chunkSize) {
    OBJReadSettings settings;
    settings.threads = threads;
    settings.chunkSize = chunkSize;
    return settings;
}

// The temporary u16string lives until the end of the full expression, so the pointer stays valid
// for the whole load.
ScenePtr LoadLineByLine(const fs::path& path) {
    return ScenePtr(LoadOBJScene(path.u16string().c_str(), Settings(1, 0)));
}

// Compares the chunked reads of the file with its line-by-line read.
void ExpectSameReads(const fs::path& path, const std::vector<Split>& splits) {
    const ScenePtr expected = LoadLineByLine(path);
    // ASSERT leaves only this function; a caller that loops over files or seeds goes on with the
    // next one.
    ASSERT_NE(expected, nullptr) << path;
    for (const Split& split : splits) {
        const ScenePtr actual(LoadOBJScene(path.u16string().c_str(), Settings(split.threads, split.chunkSize)));
        ASSERT_NE(actual, nullptr) << path << " on " << split.threads << " threads, chunks of " << split.chunkSize;
        EXPECT_EQ(SceneDifference(*expected, *actual), "")
            << path << " on " << split.threads << " threads, chunks of " << split.chunkSize;
    }
}

TEST(ChunkedParse, EveryCorpusFileReadsAsLineByLine) {
    SKIP_WITHOUT_CORPUS();
    const std::vector<fs::path> files = corpus::Files({".obj"});
    // With an empty list the loop below would pass without comparing anything.
    ASSERT_FALSE(files.empty());
    for (const fs::path& path : files) ExpectSameReads(path, {{1, 251}, {2, 61}, {8, 4096}, {16, 100000}});
}

TEST(ChunkedParse, RandomTextsReadAsLineByLineWhereverTheChunksEnd) {
    const TempFolder folder;
    RandomOBJ::WriteLibraries(folder);
    // Every tenth seed asks for a longer text (400 instead of 60). The seed in the trace tells
    // which text failed, as each round overwrites the same model.obj.
    for (unsigned seed = 1; seed <= 60; ++seed) {
        RandomOBJ random(seed);
        const fs::path path = folder.Write("model.obj", random.Text(seed % 10 == 0 ? 400 : 60));
        SCOPED_TRACE("seed " + std::to_string(seed));
        ExpectSameReads(path, {{1, 1}, {2, 1}, {2, 3}, {8, 2}, {8, 7}, {3, 40}, {16, 500}});
    }
}

// Each statement that depends on the lines before it, alone in a chunk or
// with its line end in the next.
TEST(ChunkedParse, StatementsThatDependOnEarlierLinesAtEveryBoundary) {
    const TempFolder folder;
    folder.Write("lib.mtl", "newmtl red\nKd 1 0 0\n");
    const char* const texts[] = {
        "v 1 2 3\nv 4 5 6\nvt 0 1\nvn 0 1 0\nf -1/-1/-1 -2 1//-1\nv 7 8 9\nf -1 -3/-1 -2//-1\n",
        "usemtl red\nf 1 2 3\nmtllib lib.mtl\nf 1 2 3\nusemtl blue\nusemtl red\nf 3 2 1",
        "f 1\rusemtl blue\rmtllib lib.mtl\rf 2\rusemtl red\r\rf -1\r",
        "mtllib lib.mtl\r\nusemtl red\r\nv 1 2 3\r\nf -1 -1 -1\r\nusemtl\r\nf 1",
        "v 0 0 0\nf -1 -1 -1\n\n\nusemtl red\n\n",
        // A normal named by the last face alone keeps the file's normals.
        "vn 0 0 1\nv 0 0 0\nf 1 1 1\nf 1 1 1\nf 1 1 1\nf 1 1 1//1\n",
        "vn 0 0 1\nv 0 0 0\nf 1 1 1\nf 1 1 1\nf 1 1 1\nf 1 1 1\n",
    };
    for (const char* text : texts) {
        const fs::path path = folder.Write("model.obj", text);
        ExpectSameReads(path, {{1, 1}, {2, 1}, {2, 2}, {4, 5}, {8, 9}, {2, 13}});
    }
}

TEST(ChunkedParse, LargeFilesAreReadInChunksByDefault) {
    std::string text;
    // Each round writes one v and one vt, so both counts equal i. At i = 4 the face corners -1, -2
    // and -3 mean vertices 4, 3 and 2, and the absolute 4 names the same vertex as -1. The first
    // three rounds write no face, as -3 would reach before the first vertex.
    for (int i = 1; text.size() < static_cast<std::size_t>(kChunkedFileSize) + 1000; ++i) {
        text += "v " + std::to_string(i) + ".25 -" + std::to_string(i % 97) + " 0.5\nvt 0.5 " + std::to_string(i) +
                "\n";
        // The names repeat: i = 50 gives m1, 100 gives m2, and 400 gives m1 again.
        if (i % 50 == 0) text += "usemtl m" + std::to_string(i % 7) + "\n";
        if (i > 3) text += "f -1/-1 -2/-2 -3/-3 " + std::to_string(i) + "/1\n";
    }
    const TempFolder folder;
    const fs::path path = folder.Write("large.obj", text);
    ExpectSameReads(path, {{0, 0}, {4, 0}, {2, 1000}});
}

TEST(ChunkedParse, EveryFailedAllocationOnTwoThreadsGivesNoSceneAndKeepsNothing) {
    const TempFolder folder;
    folder.Write("lib.mtl", "newmtl red\nKd 1 0 0\nd 0.5\nnewmtl green\nmap_Kd -s 1 1 1 g.png\n");
    const fs::path path = folder.Write(
        "small.obj",
        "mtllib lib.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nusemtl red\nf 1/1/1 2/1/1 -1/-1/-1\n"
        "usemtl blue\nf 1 2 3 -1 -2 -3\nmtllib lib.mtl\nusemtl red\nf 2//1 3//1 -3//-1\n");
    // Loaded before any allocation is made to fail, so there is a whole scene to compare with.
    const ScenePtr expected = LoadLineByLine(path);
    ASSERT_NE(expected, nullptr);
    // Converted outside the lambda, so that its own allocation is not among those that fail.
    const std::u16string wide = path.u16string();
    for (const std::size_t chunkSize : {std::size_t{1}, std::size_t{24}}) {
        const std::size_t sites = failing_alloc::ForEachFailurePoint([&](bool failing) {
            const ScenePtr scene(LoadOBJScene(wide.c_str(), Settings(2, chunkSize)));
            if (failing) {
                EXPECT_EQ(scene, nullptr) << "after " << failing_alloc::Calls() << " allocations";
            } else {
                // Inside the lambda, ASSERT ends only this one call.
                ASSERT_NE(scene, nullptr);
                EXPECT_EQ(SceneDifference(*expected, *scene), "");
            }
        });
        // Guards against a run that passes because it hardly reached any allocation.
        EXPECT_GT(sites, 30u);
    }
}

// On Windows an empty value removes the variable, so the other branch unsets it to give the same
// result.
void SetThreadSetting(const char* value) {
#ifdef _WIN32
    _putenv_s("OBJFMT_READER_THREADS", value);
#else
    if (*value == '\0') unsetenv("OBJFMT_READER_THREADS");
    else setenv("OBJFMT_READER_THREADS", value, 1);
#endif
}

TEST(ChunkedParse, TheThreadSettingLimitsTheThreadsWhenItIsACount) {
    // The setting is cleared first, so that a value inherited from the environment does not pass
    // for the standard count.
    const int standard = [] {
        SetThreadSetting("");
        return ReaderThreads();
    }();
    EXPECT_GE(standard, 1);
    const struct {
        const char* setting;
        int threads;
    } cases[] = {{"1", 1}, {"3", 3}, {"64", 64}, {"0", standard}, {"-2", standard}, {"four", standard}, {"2x", standard},
                 {"", standard}};
    for (const auto& c : cases) {
        SetThreadSetting(c.setting);
        EXPECT_EQ(ReaderThreads(), c.threads) << '"' << c.setting << '"';
    }
    // The environment belongs to the whole process, so tests that run later must not find a count
    // left here.
    SetThreadSetting("");
}

// A setting far past the cap reads on the cap's threads: every chunk in
// flight has its slot, and the scene is the line-by-line one.
TEST(ChunkedParse, AThousandThreadsSetReadOnTheMostThreads) {
    std::string text = "mtllib lib.mtl\n";
    for (int i = 1; i <= 1500; ++i) {
        text += "v " + std::to_string(i) + " 0 -1\n";
        if (i % 40 == 0) text += i % 80 == 0 ? "usemtl red\n" : "usemtl blue\n";
        if (i >= 3) text += "f -3 -2 " + std::to_string(i) + "\n";
    }
    const TempFolder folder;
    RandomOBJ::WriteLibraries(folder);
    const fs::path path = folder.Write("model.obj", text);
    const ScenePtr expected = LoadLineByLine(path);
    ASSERT_NE(expected, nullptr);
    SetThreadSetting("1000");
    // Chunks of a line or two: far more of them than the most threads.
    const ScenePtr actual(LoadOBJScene(path.u16string().c_str(), Settings(0, 8)));
    SetThreadSetting("");
    ASSERT_NE(actual, nullptr);
    EXPECT_EQ(SceneDifference(*expected, *actual), "");
}

}  // namespace
