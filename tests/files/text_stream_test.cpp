#include "files/text_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "files/regular_file.h"
#include "tests/files/temp_folder.h"
#include "tests/files/text_mode_end.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

enum class Order { little, big };

// The units with a byte-order mark in front, in that order.
std::string Utf16(const std::u16string& units, Order order) {
    std::string bytes;
    for (const char16_t unit : u"\uFEFF" + units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += order == Order::big ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// The whole text, read `room` bytes at a time from the file opened as the
// reader opens models and libraries.
std::string ReadAll(const std::filesystem::path& path, std::size_t room) {
    const FilePtr file(OpenRegularFile(path.u16string().c_str(), FileMode::text));
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return "<no file>";
    TextStream text;
    text.Open(file.get());
    std::string all;
    std::string block(room, '\0');
    while (!text.Ended() && !text.Failed()) all.append(block.data(), text.Read(block.data(), room));
    EXPECT_FALSE(text.Failed());
    return all;
}

struct TextCase {
    const char* what;
    std::string bytes;
    std::string text;  // as UTF-8
};

// Every case read whole and in reads that cut its characters.
void ExpectTexts(const TextCase* begin, const TextCase* end) {
    const TempFolder folder;
    for (const TextCase* c = begin; c != end; ++c) {
        const std::filesystem::path path = folder.Write("text.obj", c->bytes);
        for (const std::size_t room : {std::size_t{1}, std::size_t{3}, std::size_t{5}, std::size_t{1} << 16}) {
            EXPECT_EQ(ReadAll(path, room), c->text) << c->what << ", reads of " << room;
        }
    }
}

// The text of a UTF-16 file in either order, among it characters whose
// bytes are a CR LF (U+0D0A big-endian) or the byte that ends a file in the
// system's text mode (1A, in U+011A little-endian and U+1A00 big-endian);
// and a UTF-8 mark dropped.
TEST(TextStream, AByteOrderMarkInEitherOrderGivesTheTextAsUtf8) {
    const std::u16string model = u"# caf\u00E9 \u011A \u1A00 \u0D0A\r\nusemtl \u20AC\U0001F600\nv 1 2 3";
    const std::string utf8 = "# caf\xC3\xA9 \xC4\x9A \xE1\xA8\x80 \xE0\xB4\x8A\r\nusemtl \xE2\x82\xAC\xF0\x9F\x98\x80\nv 1 2 3";
    const std::string big = Utf16(model, Order::big);
    const TextCase cases[] = {
        {"little-endian", Utf16(model, Order::little), utf8},
        {"big-endian", big, utf8},
        {"the mark alone", Utf16(u"", Order::little), ""},
        {"a lone high surrogate, then a letter", Utf16(u"a\xD83D" u"b", Order::big), "a\xEF\xBF\xBD" "b"},
        {"a lone low surrogate", Utf16(u"\xDE00", Order::little), "\xEF\xBF\xBD"},
        {"a high surrogate at the end", Utf16(u"a\xD83D", Order::little), "a\xEF\xBF\xBD"},
        {"half a unit at the end", big + std::string(1, '\0'), utf8 + "\xEF\xBF\xBD"},
        {"a zero unit", Utf16(std::u16string(u"a\0b", 3), Order::little), std::string("a\0b", 3)},
        {"the UTF-8 mark, dropped", "\xEF\xBB\xBFv 1 2 3\n", "v 1 2 3\n"},
        {"the UTF-8 mark alone", "\xEF\xBB\xBF", ""},
    };
    ExpectTexts(std::begin(cases), std::end(cases));
}

TEST(TextStream, OtherFilesReadAsTheyStand) {
    const TextCase cases[] = {
        {"empty", "", ""},
        {"one byte", "v", "v"},
        {"half a mark", "\xFF", "\xFF"},
        {"a mark's bytes apart", std::string("\xFF\0\xFE", 3), std::string("\xFF\0\xFE", 3)},
        {"half the UTF-8 mark", "\xEF\xBBv", "\xEF\xBBv"},
        {"the UTF-8 mark later", "v\xEF\xBB\xBF", "v\xEF\xBB\xBF"},
        {"FE FE", "\xFE\xFEv", "\xFE\xFEv"},
        {"plain text", "v 1 2 3\nf 1 1 1\n", "v 1 2 3\nf 1 1 1\n"},
    };
    ExpectTexts(std::begin(cases), std::end(cases));
}

// The system's text mode ends a file at its first byte 1A, on Windows
// only; the stream reads the bytes as they stand and ends the text there
// itself. A CR LF stays as it stands, a line end to the reader either way.
TEST(TextStream, AByte1AEndsTheTextWhereTheSystemsTextModeWould) {
    const std::string words = "v 1 2 3\r\nf 1 1 1 and some more words\r\n";
    const TextCase cases[] = {
        {"a 1A after some words", words + "\x1A" + words, kTextModeEndsAt1A ? words : words + "\x1A" + words},
        {"a 1A first", "\x1Av 1 2 3", kTextModeEndsAt1A ? "" : "\x1Av 1 2 3"},
        {"a 1A after the UTF-8 mark", "\xEF\xBB\xBF\x1Av", kTextModeEndsAt1A ? "" : "\x1Av"},
        {"a 1A among the first three bytes", "v\x1Aw", kTextModeEndsAt1A ? "v" : "v\x1Aw"},
        {"a 1A last", words + "\x1A", kTextModeEndsAt1A ? words : words + "\x1A"},
        {"CR LF", "a\r\nb\r\n", "a\r\nb\r\n"},
    };
    ExpectTexts(std::begin(cases), std::end(cases));
}

}  // namespace
