// The common statements read where they stand in the read block give the
// scene that cutting every line and its words first gives, field by field
// and array by array: for the corpus, random texts, and the lines at the
// edges of what is read in place, wherever the read blocks end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/obj_reader.h"
#include "tests/reader/random_obj.h"
#include "tests/reader/test_files.h"
#include "tests/common/scene_compare.h"
#include "tests/common/corpus.h"

namespace fs = std::filesystem;

namespace {

ScenePtr Read(const fs::path& path, bool inPlace, std::size_t blockSize) {
    OBJReadSettings settings;
    settings.threads = 1;
    settings.readInPlace = inPlace;
    settings.readBlockSize = blockSize;
    return ScenePtr(LoadOBJScene(path.u16string().c_str(), settings));
}

// Read blocks that end inside lines, at line ends and nowhere near either.
constexpr std::size_t kBlockSizes[] = {1, 7, 64, 4096, kReadBlockSize};

void ExpectSameInPlace(const fs::path& path) {
    const ScenePtr expected = Read(path, false, kReadBlockSize);
    ASSERT_NE(expected, nullptr) << path;
    for (const std::size_t blockSize : kBlockSizes) {
        const ScenePtr actual = Read(path, true, blockSize);
        ASSERT_NE(actual, nullptr) << path << " in blocks of " << blockSize;
        EXPECT_EQ(SceneDifference(*expected, *actual), "") << path << " in blocks of " << blockSize;
    }
}

TEST(InPlaceParse, EveryCorpusFileReadsAsWordByWord) {
    SKIP_WITHOUT_CORPUS();
    const std::vector<fs::path> files = corpus::Files({".obj"});
    ASSERT_FALSE(files.empty());
    for (const fs::path& path : files) ExpectSameInPlace(path);
}

TEST(InPlaceParse, RandomTextsReadAsWordByWord) {
    const TempFolder folder;
    RandomOBJ::WriteLibraries(folder);
    for (unsigned seed = 1; seed <= 80; ++seed) {
        RandomOBJ random(seed);
        SCOPED_TRACE("seed " + std::to_string(seed));
        ExpectSameInPlace(folder.Write("model.obj", random.Text(seed % 10 == 0 ? 400 : 80)));
    }
}

std::string Corners(int count) {
    std::string corners;
    for (int i = 1; i <= count; ++i) corners += " " + std::to_string(i) + "/" + std::to_string(i);
    return corners;
}

// The lines on either side of each test that decides whether a line is
// read in place, each with every line end and without one.
TEST(InPlaceParse, LinesAtTheEdgesOfThePlainFormsReadAsWordByWord) {
    const std::string lines[] = {
        "v 1 2 3", "v 1 2", "v", "v ", "v 1 2 3 4 5 6", "v  1\t2\v3\f ", " v 1 2 3", "v 1 2 3 # note",
        "v 1 2 # note", "v 1.5e2x 2 3", "v 1e 2e+ 3e-1", "v 0x10 1 2", "v +.5 -0 5.", "v inf nan 1",
        std::string("v 1\0 2 3", 8), std::string("v 1 2 3\0 4", 10), "v 123456789012345678901234.5 1 2",
        "v 0.000000000000000000000000000001 1e308 1e-320", "vt 0.5 0.25", "vt 0.5 0.25 0.125", "vt 1",
        "vn 0 1 0", "vn 1", "vx 1 2 3", "vtn 1 2", "f 1 2 3", "f 1/2 3/4 5/6", "f 1//2 3//4 5//6",
        "f 1/2/3 4/5/6 7/8/9", "f -1 -2/-1 -3//-1", "f 1 2 3 #4", "f 1 2#3 4", "f #", "f", "f  1  2\t3 ",
        "f 123456789 2 3", "f 1234567890 2 3", "f 999999999/2147483647 1 2", "f 1/2/3/4 5 6", "f 1 x 3",
        "f +1 2 3", "f 1/ 2 3", "f /1 2 3", std::string("f 1 2\0 3", 8), "f" + Corners(16), "f" + Corners(17),
        "f1 2 3", "\t", "# v 1 2 3", "",
    };
    const std::string ends[] = {"\n", "\r\n", "\r", ""};
    const TempFolder folder;
    for (const std::string& line : lines) {
        for (const std::string& end : ends) {
            SCOPED_TRACE(testing::PrintToString(line + end));
            ExpectSameInPlace(folder.Write("model.obj", "v 0 0 0\nvt 1 1\nvn 0 0 1\n" + line + end + "v 9 9 9\n"));
        }
    }
}

// A line past the longest that is read where it stands is left to the
// general reading, which reads it whole, with the fields that lie past
// the in-place limit.
TEST(InPlaceParse, LinesPastTheLongestKeptWholeReadAsWordByWord) {
    const TempFolder folder;
    const std::string fields[] = {"v", " 1 2 3", "vt", " 1 2", "f", " 1 2 3", "f", " 1 2 3 v 4 5 6"};
    for (const std::size_t length : {32764, 32765, 32766, 32767, 32768, 32769, 32770, 40000}) {
        for (std::size_t i = 0; i < std::size(fields); i += 2) {
            // The fields end the line, so the cut falls among them.
            std::string line = fields[i];
            line.resize(length - fields[i + 1].size(), ' ');
            line += fields[i + 1];
            SCOPED_TRACE(std::to_string(line.size()) + " bytes of " + fields[i] + fields[i + 1]);
            ExpectSameInPlace(folder.Write("model.obj", "v 4 5 6\n" + line + "\r\n" + line + "\n" + line));
        }
    }
}

}  // namespace
