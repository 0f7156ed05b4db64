/*
 * Checks the size query and the whole-file read on files made in a temporary folder and opened in
 * binary mode through OpenRegularFile.
 */
#include "files/whole_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "files/regular_file.h"
#include "tests/files/temp_folder.h"

namespace {

// unique_ptr calls this for a non-null pointer only, so fclose gets no null when an open fails.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenBinary(const std::filesystem::path& file) {
    return FilePtr(OpenRegularFile(file.u16string().c_str(), FileMode::binary));
}

TEST(StreamSize, MeasuresWithoutMovingTheStream) {
    // Declared first so that it is removed last, after the files in it are closed.
    const TempFolder folder;
    const FilePtr file = OpenBinary(folder.Write("ten.bin", "0123456789"));
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fgetc(file.get()), '0');
    // 10 counts the whole file, not the 9 bytes left after the read.
    EXPECT_EQ(StreamSize(file.get()), 10);
    EXPECT_EQ(std::fgetc(file.get()), '1');
    const FilePtr empty = OpenBinary(folder.Write("empty.bin", ""));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(StreamSize(empty.get()), 0);
}

TEST(ReadWholeFile, ReadsEveryByteIntoABlockOfItsOwn) {
    const TempFolder folder;
    for (const std::string& bytes : {std::string(), std::string("a\0\r\n\xFF", 5), std::string(70000, 'q')}) {
        SCOPED_TRACE(bytes.size());
        const FilePtr file = OpenBinary(folder.Write("whole.bin", bytes));
        ASSERT_NE(file, nullptr);
        std::unique_ptr<uint8_t[]> block;
        // Matches none of the sizes 0, 5 and 70000, so a length left unset shows.
        uint32_t length = 12345;
        ASSERT_TRUE(ReadWholeFile(file.get(), block, length));
        ASSERT_NE(block, nullptr) << "an empty file still gets a block";
        ASSERT_EQ(length, bytes.size());
        EXPECT_EQ(std::memcmp(block.get(), bytes.data(), bytes.size()), 0);
    }
}

}  // namespace
