/*
 * Checks how the path of a material library is built from the path of the OBJ file and the name in
 * it: the folder kept, the name's bytes decoded, the length limited.
 */
#include "reader/file_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::u16string Library(const std::u16string& objPath, const std::string& name) {
    char16_t out[kPathCapacity];
    // A refusal becomes a marker text, so the buffer is read only after a success.
    if (!BuildLibraryPath(objPath.c_str(), name.data(), name.size(), out)) return u"<none>";
    return out;
}

TEST(FilePaths, LibrariesAreFoundInTheFolderOfTheOBJFile) {
    EXPECT_EQ(Library(u"C:\\models\\car.obj", "car.mtl"), u"C:\\models\\car.mtl");
    EXPECT_EQ(Library(u"C:\\models\\car.obj", "mats/car.mtl"), u"C:\\models\\mats/car.mtl");
    EXPECT_EQ(Library(u"car.obj", "car.mtl"), u"car.mtl");
    // A folder written with forward slashes ends at its last one too.
    EXPECT_EQ(Library(u"C:/models/car.obj", "car.mtl"), u"C:/models/car.mtl");
    EXPECT_EQ(Library(u"/home/a\\b/car.obj", "car.mtl"), u"/home/a\\b/car.mtl");
    // The last separator of either kind ends the folder, here the backslash after x.
    EXPECT_EQ(Library(u"C:\\m/x\\car.obj", "car.mtl"), u"C:\\m/x\\car.mtl");
}

TEST(FilePaths, NamesAreUtf8WhenTheyAreValidUtf8AndBytesOtherwise) {
    EXPECT_EQ(Library(u"d\\x.obj", "caf\xC3\xA9.mtl"), u"d\\caf\u00E9.mtl");
    EXPECT_EQ(Library(u"d\\x.obj", "\xF0\x9F\x98\x80.mtl"), u"d\\\U0001F600.mtl");
    EXPECT_EQ(Library(u"d\\x.obj", "caf\xE9.mtl"), u"d\\caf\u00E9.mtl");
    // One bad byte turns the whole name to bytes: C3 A9 gives two characters, not é.
    EXPECT_EQ(Library(u"d\\x.obj", "\xC3\xA9\xFF"), u"d\\\u00C3\u00A9\u00FF");
    EXPECT_EQ(Library(u"d\\x.obj", "\xED\xA0\x80"), u"d\\\u00ED\u00A0\u0080");  // an encoded surrogate is no UTF-8
}

TEST(FilePaths, PathsThatDoNotFitTheBuffersAreUnreadable) {
    const std::u16string folder = u"C:\\" + std::u16string(2030, u'f') + u"\\";
    // The folder has 3 + 2030 + 1 = 2034 units, which leaves 13 for the name.
    const std::string fits(2047 - folder.size(), 'n');
    EXPECT_EQ(Library(folder + u"x.obj", fits).size(), 2047u);
    EXPECT_EQ(Library(folder + u"x.obj", fits + "n"), u"<none>");
    EXPECT_EQ(Library(folder + std::u16string(20, u'x'), "a"), u"<none>");  // the OBJ path itself is too long
}

}  // namespace
