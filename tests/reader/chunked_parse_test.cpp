// A file read in chunks on several threads gives the scene that reading it
// line by line on the calling thread gives, field by field and array by
// array: for the corpus, and for random texts whose chunk boundaries fall
// next to the statements that depend on the lines before them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "reader/obj_chunks.h"
#include "reader/obj_parser.h"
#include "reader/worker_pool.h"
#include "tests/reader/test_files.h"
#include "tests/scenes/scene_compare.h"
#include "tests/support/corpus.h"
#include "tests/support/failing_alloc.h"

namespace fs = std::filesystem;

namespace {

struct Split {
    int threads;
    std::size_t chunkSize;
};

OBJParseContext Settings(int threads, std::size_t chunkSize) {
    OBJParseContext settings{nullptr, nullptr};
    settings.threads = threads;
    settings.chunkSize = chunkSize;
    return settings;
}

ScenePtr LoadLineByLine(const fs::path& path) {
    return ScenePtr(LoadOBJScene(path.u16string().c_str(), Settings(1, 0)));
}

// Compares the chunked reads of the file with its line-by-line read.
void ExpectSameReads(const fs::path& path, const std::vector<Split>& splits) {
    const ScenePtr expected = LoadLineByLine(path);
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
    ASSERT_FALSE(files.empty());
    for (const fs::path& path : files) ExpectSameReads(path, {{1, 251}, {2, 61}, {8, 4096}, {16, 100000}});
}

// Random OBJ text made of the statements of both formats, with every kind
// of line end, in a folder with the libraries that it names.
class RandomOBJ {
public:
    explicit RandomOBJ(unsigned seed) : random_(seed) {}

    std::string Text(int lines) {
        std::string text;
        for (int i = 0; i < lines; ++i) {
            text += Line();
            text += LineEnd();
        }
        if (Pick(3) == 0) text += Line();  // no line end at the end
        return text;
    }

private:
    int Pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

    std::string Number() {
        static const char* const odd[] = {"1e5", "-0", "x", "1.5e2x", ".5", "-.25e-3", "0x10", "nan", "3"};
        if (Pick(8) == 0) return odd[Pick(9)];
        return std::to_string(Pick(2001) - 1000) + "." + std::to_string(Pick(1000000));
    }

    // Indices that count back, from the front, and 0.
    std::string Index() {
        switch (Pick(4)) {
        case 0: return std::to_string(-1 - Pick(30));
        case 1: return "0";
        default: return std::to_string(1 + Pick(60));
        }
    }

    std::string Corner() {
        switch (Pick(6)) {
        case 0: return Index();
        case 1: return Index() + "/" + Index();
        case 2: return Index() + "//" + Index();
        case 3: return "/" + Index();
        case 4: return Index() + "/" + Index() + "/" + Index() + "/" + Index();
        default: return Index() + "/" + Index() + "/" + Index();
        }
    }

    std::string Line() {
        static const char* const materials[] = {"red", "green", "blue", "", "__GX_K7_3D_Default", "new"};
        static const char* const libraries[] = {"lib.mtl", "other.mtl", "absent.mtl", "sub/lib.mtl"};
        std::string line = Pick(5) == 0 ? " \t" : "";
        switch (Pick(16)) {
        case 0:
        case 1:
        case 2: line += "v " + Number() + " " + Number() + (Pick(4) != 0 ? " " + Number() : ""); break;
        case 3:
        case 4: line += "vt " + Number() + " " + Number(); break;
        case 5: line += "vn " + Number() + " " + Number() + " " + Number(); break;
        case 6:
        case 7:
        case 8: {
            line += "f";
            const int corners = Pick(6);
            for (int i = 0; i < corners; ++i) line += " " + Corner();
            if (Pick(10) == 0) line += " # note";
            break;
        }
        case 9: line += std::string("usemtl ") + materials[Pick(6)] + (Pick(9) == 0 ? std::to_string(Pick(50)) : ""); break;
        case 10: line += std::string("mtllib ") + libraries[Pick(4)]; break;
        case 11: line += Pick(2) == 0 ? "# comment" : "g group"; break;
        case 12: line += Pick(2) == 0 ? "o object" : "s off"; break;
        case 13: line += LongLine(); break;
        case 14: line += std::string("v 1\0 2 3", 8); break;
        default: break;  // an empty line
        }
        if (Pick(5) == 0) line += " \t ";
        return line;
    }

    // Past the longest line that the reader keeps whole: the rest comes as
    // lines of their own, which may begin with a statement.
    std::string LongLine() {
        std::string line = Pick(2) == 0 ? "f" : "#";
        const std::size_t length = 32760 + Pick(20) + (Pick(4) == 0 ? 32767 : 0);
        while (line.size() < length) line += " " + std::to_string(1 + Pick(9));
        if (Pick(2) == 0) line += " v 1 2 3";
        return line;
    }

    std::string LineEnd() {
        static const char* const ends[] = {"\n", "\r\n", "\r", "\n\n", "\r\r\n"};
        return ends[Pick(5)];
    }

    std::mt19937 random_;
};

TEST(ChunkedParse, RandomTextsReadAsLineByLineWhereverTheChunksEnd) {
    const TempFolder folder;
    folder.Write("lib.mtl", "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\nd 0.5\n");
    folder.Write("other.mtl", "newmtl red\nKd 0.5 0.5 0.5\nnewmtl lib\nmap_Kd -s 1 1 1 a b.png\n");
    folder.Write("sub/lib.mtl", "newmtl green\nKs 0 1 0\n");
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
    };
    for (const char* text : texts) {
        const fs::path path = folder.Write("model.obj", text);
        ExpectSameReads(path, {{1, 1}, {2, 1}, {2, 2}, {4, 5}, {8, 9}, {2, 13}});
    }
}

TEST(ChunkedParse, LargeFilesAreReadInChunksByDefault) {
    std::string text;
    for (int i = 1; text.size() < static_cast<std::size_t>(kChunkedFileSize) + 1000; ++i) {
        text += "v " + std::to_string(i) + ".25 -" + std::to_string(i % 97) + " 0.5\nvt 0.5 " + std::to_string(i) +
                "\n";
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
    const ScenePtr expected = LoadLineByLine(path);
    ASSERT_NE(expected, nullptr);
    const std::u16string wide = path.u16string();
    for (const std::size_t chunkSize : {std::size_t{1}, std::size_t{24}}) {
        const std::size_t sites = failing_alloc::ForEachFailurePoint([&](bool failing) {
            const ScenePtr scene(LoadOBJScene(wide.c_str(), Settings(2, chunkSize)));
            if (failing) {
                EXPECT_EQ(scene, nullptr) << "after " << failing_alloc::Calls() << " allocations";
            } else {
                ASSERT_NE(scene, nullptr);
                EXPECT_EQ(SceneDifference(*expected, *scene), "");
            }
        });
        EXPECT_GT(sites, 30u);
    }
}

void SetThreadSetting(const char* value) {
#ifdef _WIN32
    _putenv_s("OBJFMT_READER_THREADS", value);
#else
    if (*value == '\0') unsetenv("OBJFMT_READER_THREADS");
    else setenv("OBJFMT_READER_THREADS", value, 1);
#endif
}

TEST(ChunkedParse, TheThreadSettingLimitsTheThreadsWhenItIsACount) {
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
    SetThreadSetting("");
}

}  // namespace
