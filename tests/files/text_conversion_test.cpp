/*
 * Checks the conversions between byte names and UTF-16 against tables of inputs and expected
 * results. AppendName runs through Widened for what it decodes, then directly on a small buffer
 * for how it treats room, the terminator and the used count. Utf8Path goes the other way, and its
 * cases also say whether the conversion succeeds.
 */
#include "files/text_conversion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Widened(const std::string& name) {
    // Room for 63 units and the terminator; a refusal comes back as a text that no case expects.
    char16_t out[64];
    std::size_t used = 0;
    if (!AppendName(name.data(), name.size(), out, 64, used)) return u"<no room>";
    return std::u16string(out, used);
}

struct NameCase {
    const char* why;
    std::string bytes;
    std::u16string units;
};

// Well-formed UTF-8 is read as UTF-8; any name that is not is read byte for
// byte, so that no two names that differ become one.
TEST(AppendName, ReadsUtf8NamesAsUtf8AndOthersByteForByte) {
    // Some literals are split, as "r\xE8" "d" is, since a hex escape takes in every hex digit
    // after it. One bad byte turns the whole name over to byte-for-byte reading: C3 A9 FF gives
    // three units.
    const NameCase cases[] = {
        {"ASCII", "wood.png", u"wood.png"},
        {"two bytes", "caf\xC3\xA9.png", u"caf\u00E9.png"},
        {"three bytes", "\xE2\x82\xAC.png", u"\u20AC.png"},
        {"four bytes: a surrogate pair", "\xF0\x9F\x98\x80.png", u"\U0001F600.png"},
        {"the last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"a Latin-1 name", "caf\xE9.png", u"caf\u00E9.png"},
        {"Latin-1 letters that differ stay apart", "r\xE8" "d", u"r\u00E8d"},
        {"a valid sequence in an invalid name", "\xC3\xA9\xFF", u"\u00C3\u00A9\u00FF"},
        {"a stray continuation byte", "a\x80" "b", u"a\u0080b"},
        {"a sequence cut short", "\xE2\x82", u"\u00E2\u0082"},
        {"an overlong slash", "\xC0\xAF", u"\u00C0\u00AF"},
        {"an overlong three-byte form", "\xE0\x80\xAF", u"\u00E0\u0080\u00AF"},
        {"an encoded surrogate", "\xED\xA0\x80", u"\u00ED\u00A0\u0080"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\u00F4\u0090\u0080\u0080"},
        {"empty", "", u""},
    };
    for (const NameCase& c : cases) EXPECT_EQ(Widened(c.bytes), c.units) << c.why;
}

TEST(AppendName, AppendsWithTheTerminatorOnlyWhenAllFits) {
    char16_t out[6] = {u'd', u'\\', u'#', u'#', u'#', u'#'};
    std::size_t used = 2;
    EXPECT_TRUE(AppendName("abc", 3, out, 6, used));
    EXPECT_EQ(used, 5u);
    EXPECT_EQ(std::u16string(out), u"d\\abc");

    used = 2;
    // 2 + 4 units fill all 6 places and leave none for the terminator, so used must stay 2.
    EXPECT_FALSE(AppendName("abcd", 4, out, 6, used)) << "no room for the terminator";
    EXPECT_EQ(used, 2u);
    // A surrogate pair is never cut in two.
    used = 4;
    // One unit and a terminator would still fit here, the pair's two would not.
    EXPECT_FALSE(AppendName("\xF0\x9F\x98\x80", 4, out, 6, used));
    EXPECT_EQ(used, 4u);
    used = 3;
    EXPECT_TRUE(AppendName("\xF0\x9F\x98\x80", 4, out, 6, used));
    EXPECT_EQ(used, 5u);
    EXPECT_EQ(std::u16string(out), u"d\\a\U0001F600");
}

struct PathCase {
    std::u16string units;
    bool converts;
    std::string bytes;
};

TEST(Utf8Path, EncodesEveryCharacterAndNoLoneSurrogate) {
    const PathCase cases[] = {
        {u"/tmp/wood.png", true, "/tmp/wood.png"},
        {u"caf\u00E9 \u20AC", true, "caf\xC3\xA9 \xE2\x82\xAC"},
        {u"\U0001F600", true, "\xF0\x9F\x98\x80"},
        {u"\U0010FFFF", true, "\xF4\x8F\xBF\xBF"},
        {std::u16string(1, char16_t(0xD83D)) + u"x", false, ""},
        {std::u16string(1, char16_t(0xDE00)), false, ""},
        {u"a" + std::u16string(1, char16_t(0xD83D)), false, ""},
    };
    for (const PathCase& c : cases) {
        // Old content shows whether a success replaces the string or adds to it.
        std::string out = "left over";
        EXPECT_EQ(Utf8Path(c.units.data(), c.units.size(), out), c.converts);
        if (c.converts) {
            EXPECT_EQ(out, c.bytes);
        }
    }
}

}  // namespace
