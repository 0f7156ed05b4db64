/*
 * Feeds ExtractMapFileName the words after a map keyword and checks that known options go with
 * their words and the other words are joined by single blanks into the file name.
 */
#include "reader/map_options.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MapOptions, OptionsGoWithTheirWordsAndTheRestIsTheFileName) {
    const struct {
        const char* rest;
        const char* fileName;
    } cases[] = {
        {"-s 2 2 1 wood.png", "wood.png"},
        {"-o 0.5 wood.png", ""},  // -o always takes three words
        {"my wood -bm 0.3 grain.png", "my wood grain.png"},
        {"-type sphere sky.png", "-type sphere sky.png"},
        {"wood.png -clamp", "wood.png"},
        {"a  \t b\t\tc.png", "a b c.png"},
        {"", ""},
        {"-mm 0 1 -blendu on -blendv off -boost 2 -cc on -imfchan l -texres 512 -t 1 1 1 x.png", "x.png"},
        {"-S 1 1 1 x.png", "-S 1 1 1 x.png"},
        {"-clamp on", ""},
    };
    for (const auto& c : cases) {
        std::string rest = c.rest;
        // Text points into a writable copy of the row, and the name found must also end on a zero
        // byte.
        Text text{rest.data(), rest.data() + rest.size()};
        Text fileName;
        const bool found = ExtractMapFileName(text, fileName);
        EXPECT_EQ(fileName.view(), c.fileName) << c.rest;
        EXPECT_EQ(*fileName.end, '\0') << c.rest;
        // The result is true exactly when a name is left: "-clamp on" gives false.
        EXPECT_EQ(found, *c.fileName != '\0') << c.rest;
    }
}

}  // namespace
