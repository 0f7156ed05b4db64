/*
 * Compares the block reader's lines and words with written-out cases and with the step-by-step
 * model, on random text and on corpus files. Each side turns a file into a list of Line values, so
 * one comparison covers the text and the result flag together. Lines are compared first, then the
 * words of each line, then the fields of each word, so a difference shows at the stage where it
 * arises. Block and line sizes are varied because neither may change the answer beyond where a
 * long line is split.
 */
#include "reader/text_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "files/regular_file.h"
#include "tests/reader/test_files.h"
#include "tests/reader/text_model.h"
#include "tests/common/corpus.h"

namespace fs = std::filesystem;

namespace {

// One result of a scan. For lines `whole` is false when the buffer filled up first; for words it
// carries what NextToken returned.
struct Line {
    bool whole;
    std::string text;
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& line) {
    // PrintToString writes control and non-ASCII bytes as escapes, so two lines that differ only
    // in those can be told apart in a failure message.
    return out << (line.whole ? "whole " : "piece ") << testing::PrintToString(line.text);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr Open(const fs::path& path) { return FilePtr(OpenRegularFile(path.u16string().c_str(), FileMode::text)); }

// Every line of the file as the block reader gives it.
std::vector<Line> FastLines(const fs::path& path, std::size_t blockSize, int lineSize) {
    const FilePtr stream = Open(path);
    LineReader reader;
    EXPECT_TRUE(reader.Open(stream.get(), blockSize, lineSize));
    std::vector<Line> lines;
    while (!reader.AtEnd()) {
        Text line;
        const bool whole = ReadTextLine(reader, line) == LinePart::Whole;
        // A Text is only a pair of pointers, so the bytes are copied before the next read.
        lines.push_back({whole, std::string(line.view())});
    }
    return lines;
}

// Every line whole, as ReadWholeLine gives it to the parsers.
std::vector<Line> WholeLines(const fs::path& path, std::size_t blockSize, int lineSize) {
    const FilePtr stream = Open(path);
    LineReader reader;
    EXPECT_TRUE(reader.Open(stream.get(), blockSize, lineSize));
    std::vector<Line> lines;
    while (!reader.AtEnd()) {
        Text line;
        EXPECT_TRUE(ReadWholeLine(reader, line));
        lines.push_back({true, std::string(line.view())});
    }
    return lines;
}

// The same, one character at a time, as the model reads them, from the
// file's text as the model takes it, read as it stands: the reader takes
// every file's bytes without the system's text mode.
std::vector<Line> ModelLines(const fs::path& path, int lineSize) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Declared before the stream, so the file is closed before the folder goes; Windows does not
    // normally delete a file that is open.
    const TempFolder converted;
    const FilePtr stream(
        OpenRegularFile(converted.Write("text", model::FileText(bytes)).u16string().c_str(), FileMode::binary));
    std::vector<char> buffer(static_cast<std::size_t>(lineSize));
    std::vector<Line> lines;
    // The end shows only after a read has run into it, so a text that ends in a line end gives one
    // more empty line, and so does an empty file.
    while (!std::feof(stream.get())) {
        const bool whole = model::ReadTextLine(stream.get(), lineSize, buffer.data());
        lines.push_back({whole, buffer.data()});
    }
    return lines;
}

// The words of a text, cut as the fast routine cuts them, with each result.
std::vector<Line> FastTokens(std::string text, bool whiteSpace, char separator) {
    // `text` is the function's own copy, so the pointers stay valid through the loop and the
    // caller's string is not touched.
    Text rest{text.data(), text.data() + text.size()};
    std::vector<Line> words;
    // Stops as soon as nothing is left, so a separator at the very end adds no empty word.
    while (!rest.empty()) {
        Text word;
        const bool found = NextToken(word, rest, whiteSpace, separator);
        words.push_back({found, std::string(word.view())});
    }
    return words;
}

std::vector<Line> ModelTokens(const std::string& text, bool whiteSpace, char separator) {
    std::vector<char> rest(text.begin(), text.end());
    rest.push_back('\0');
    // As large as the whole text with its terminator, so no word can overflow it.
    std::vector<char> word(rest.size());
    std::vector<Line> words;
    while (rest[0] != '\0') {
        const bool found = model::NextToken(word.data(), rest.data(), whiteSpace, separator);
        words.push_back({found, word.data()});
    }
    return words;
}

struct LineCase {
    const char* what;
    std::string bytes;
    std::vector<Line> lines;
};

// With its terminator this fills the line buffer to the last byte.
const std::string kFull(32767, 'a');

TEST(TextScan, LinesEndAndSplitByTheRules) {
    // A final {true, ""} is the empty line after the last line end. With 32767 bytes the piece is
    // handed out before its LF is seen, so that LF makes an empty line of its own and the end of
    // the file another. A piece keeps its leading blank, since only whole lines are trimmed.
    const std::vector<LineCase> cases = {
        {"empty line", "\n", {{true, ""}, {true, ""}}},
        {"blanks only", " \t \t\n", {{true, ""}, {true, ""}}},
        {"trimmed both ends", "\t v 1 2 \f\v\n", {{true, "v 1 2"}, {true, ""}}},
        // On Windows too: the file's bytes are read as they stand.
        {"CR LF gives an empty line", "a\r\nb\r\n", {{true, "a"}, {true, ""}, {true, "b"}, {true, ""}, {true, ""}}},
        {"lone CR", "a\rb", {{true, "a"}, {true, "b"}}},
        {"last line without end", "v 1\nf 1 2", {{true, "v 1"}, {true, "f 1 2"}}},
        {"zero byte ends the text", std::string("ab\0cd\nx", 7), {{true, "ab"}, {true, "x"}}},
        {"backslash is ordinary", "a \\\nb", {{true, "a \\"}, {true, "b"}}},
        {"bytes above 0x7F are no space", "\xA0x\xA0\n", {{true, "\xA0x\xA0"}, {true, ""}}},
        {"32767 bytes then LF", " " + kFull.substr(1) + "\n", {{false, " " + kFull.substr(1)}, {true, ""}, {true, ""}}},
        {"32768 bytes", kFull + "b", {{false, kFull}, {true, "b"}}},
        {"32767 bytes at the end", kFull, {{false, kFull}, {true, ""}}},
    };
    const TempFolder folder;
    for (const LineCase& c : cases) {
        const fs::path path = folder.Write("lines.txt", c.bytes);
        // The model is held to the same cases, so the random tests compare with something that was
        // itself checked.
        EXPECT_EQ(ModelLines(path, kLineBufferSize), c.lines) << c.what;
        // With blocks of 1 and 7 bytes line ends, blanks and zero bytes fall on block borders,
        // where a reader that keeps state between blocks would go wrong.
        for (const std::size_t block : {std::size_t{1}, std::size_t{7}, kReadBlockSize}) {
            EXPECT_EQ(FastLines(path, block, kLineBufferSize), c.lines) << c.what << ", blocks of " << block;
        }
    }
}

struct TokenCase {
    std::string text;
    bool whiteSpace;
    char separator;
    std::vector<Line> words;
};

TEST(TextScan, WordsAndFieldsAreCutByTheRules) {
    // The flag tells an empty first field from a missing one: "/2" yields a false empty word
    // before "2", while the slash that ends "7/3/5/" yields nothing. Without `whiteSpace` a blank
    // is part of the field, as in "a b".
    const std::vector<TokenCase> cases = {
        {"v  1\t\t2 \v 3", true, '\0', {{true, "v"}, {true, "1"}, {true, "2"}, {true, "3"}}},
        {"1//3", false, '/', {{true, "1"}, {true, "3"}}},
        {"/2", false, '/', {{false, ""}, {true, "2"}}},
        {"7/3/5/", false, '/', {{true, "7"}, {true, "3"}, {true, "5"}}},
        {"a b/c", false, '/', {{true, "a b"}, {true, "c"}}},
        {"x", true, '\0', {{true, "x"}}},
    };
    for (const TokenCase& c : cases) {
        EXPECT_EQ(FastTokens(c.text, c.whiteSpace, c.separator), c.words) << c.text;
        EXPECT_EQ(ModelTokens(c.text, c.whiteSpace, c.separator), c.words) << c.text;
    }
}

TEST(TextScan, KeywordsMatchWholeWordsWithCase) {
    std::string words = "v vn V v\xC3";
    Text rest{words.data(), words.data() + words.size()};
    std::vector<bool> matches;
    for (Text word; NextWord(word, rest);) matches.push_back(IsKeyword(word, "v"));
    // Only the first word matches: "vn" is longer, "V" differs in case, and the last has one more
    // byte after the "v".
    EXPECT_EQ(matches, (std::vector<bool>{true, false, false, false}));
}

// Bytes that make lines, words and fields interesting, with long runs now
// and then so that lines reach the buffer's end.
std::string RandomText(std::mt19937& random, std::size_t length, int lineSize) {
    // Blanks, tabs, line feeds and slashes are listed twice and so come up twice as often. The
    // zero byte is joined on separately.
    static const std::string alphabet = std::string("  \t\t\r\n\n\v\f//#.-+eE0123456789vfa\xC3\xA9\xFF\x80", 33) +
                                        std::string(1, '\0');
    std::string text;
    while (text.size() < length) {
        if (random() % 50 == 0) {
            // Runs measure from three bytes under the line size to two over it: for 40 that is 37
            // to 42, on both sides of the split at 39. The lower bound of 1 is for tiny line
            // sizes, where the sum would be negative.
            const auto run = static_cast<std::size_t>(std::max(1, lineSize - 3 + static_cast<int>(random() % 6)));
            text.append(run, alphabet[random() % alphabet.size()]);
        } else {
            text.push_back(alphabet[random() % alphabet.size()]);
        }
    }
    return text;
}

// Lines, then the words of each line, then the fields of each word.
void ExpectSameScan(const fs::path& path, std::size_t blockSize, int lineSize) {
    const std::vector<Line> lines = FastLines(path, blockSize, lineSize);
    // A failed ASSERT leaves only this function, so callers that loop must ask HasFatalFailure
    // before they go on.
    ASSERT_EQ(lines, ModelLines(path, lineSize)) << path << ", blocks of " << blockSize;
    for (const Line& line : lines) {
        const std::vector<Line> words = FastTokens(line.text, true, '\0');
        ASSERT_EQ(words, ModelTokens(line.text, true, '\0')) << line;
        for (const Line& word : words) ASSERT_EQ(FastTokens(word.text, false, '/'), ModelTokens(word.text, false, '/'));
    }
}

TEST(TextScanDifferential, RandomTextScansAsTheModelScansIt) {
    std::mt19937 random(20240611);
    const TempFolder folder;
    for (int round = 0; round < 300; ++round) {
        // A third of the rounds use the real buffer size. The others take 2 to 41 bytes, 2 being
        // the least that holds a character and its terminator.
        const int lineSize = round % 3 == 0 ? kLineBufferSize : 2 + static_cast<int>(random() % 40);
        const fs::path path = folder.Write("random.txt", RandomText(random, 1 + random() % 3000, lineSize));
        const std::size_t block = 1 + random() % 100;
        ExpectSameScan(path, block, lineSize);
        if (HasFatalFailure()) return;
    }
}

// A whole line is the model's line with a buffer longer than the file:
// however far past the line size and the blocks a line runs, it comes in
// one piece, and the lines after it are the model's.
TEST(TextScanDifferential, WholeLinesAreTheModelsLinesOfAnyLength) {
    std::mt19937 random(20270104);
    const TempFolder folder;
    for (int round = 0; round < 200; ++round) {
        const int lineSize = 2 + static_cast<int>(random() % 40);
        // Runs are sized from four times the line size, so many lines need several buffers and
        // have to be joined.
        const std::string text = RandomText(random, 1 + random() % 3000, 4 * lineSize);
        const fs::path path = folder.Write("random.txt", text);
        // The model gives up at size - 1 bytes, here one more than the whole text has, so it never
        // splits a line.
        const std::vector<Line> expected = ModelLines(path, static_cast<int>(text.size()) + 2);
        for (const std::size_t block : {std::size_t{1} + random() % 100, kReadBlockSize}) {
            ASSERT_EQ(WholeLines(path, block, lineSize), expected) << "blocks of " << block << ", lines of " << lineSize;
        }
    }
    // Lines of megabytes read in blocks of a few bytes.
    const std::string huge = "f" + std::string(3 << 20, ' ') + "1\n#" + std::string(1 << 20, 'x') + "\nv";
    const fs::path path = folder.Write("huge.txt", huge);
    EXPECT_EQ(WholeLines(path, 7, kLineBufferSize), (std::vector<Line>{{true, "f" + std::string(3 << 20, ' ') + "1"},
                                                                         {true, "#" + std::string(1 << 20, 'x')},
                                                                         {true, "v"}}));
}

TEST(TextScanDifferential, CorpusScansAsTheModelScansIt) {
    SKIP_WITHOUT_CORPUS();
    std::size_t files = 0;
    for (const fs::path& path : corpus::Files({".obj", ".mtl"})) {
        ExpectSameScan(path, kReadBlockSize, kLineBufferSize);
        // Lines of 60 bytes or more now come in pieces, and the blocks end at other places than in
        // the first pass.
        ExpectSameScan(path, 4093, 61);
        if (HasFatalFailure()) return;
        ++files;
    }
    // A corpus folder without matching files would otherwise pass with nothing compared.
    EXPECT_GT(files, 0u);
}

}  // namespace
