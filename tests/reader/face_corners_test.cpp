#include "reader/face_corners.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "reader/number_scan.h"
#include "tests/reader/text_model.h"

namespace {

// Vertex, texture and normal fields of each corner in turn, and 1 where
// the normal was read from the corner.
using Read = std::vector<int32_t>;

Read Fast(std::string line) {
    Text text{line.data(), line.data() + line.size()};
    Read read;
    for (CornerFields c; NextCorner(text, c);) read.insert(read.end(), {c.vertex, c.uv, c.normal, c.givesNormal});
    return read;
}

// The corner rules step by step: words in white-space mode until a word
// is empty or begins with '#'; all three fields 1; the double-slash test;
// slash-mode fields read with "%d" until one is empty; a normal is given
// when a field read into it is a number.
Read Model(const std::string& line) {
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    std::vector<char> word(text.size()), field(text.size());
    Read read;
    while (model::NextToken(word.data(), text.data(), true, '\0') && word[0] != '#') {
        int32_t vertex = 1, uv = 1, normal = 1, givesNormal = 0;
        const bool doubleSlash = std::strstr(word.data(), "//") != nullptr;
        int32_t* targets[] = {&vertex, doubleSlash ? &normal : &uv, &normal};
        for (int32_t* target : targets) {
            if (!model::NextToken(field.data(), word.data(), false, '/')) break;
            if (model::ScanInt(field.data(), *target) && target == &normal) givesNormal = 1;
        }
        read.insert(read.end(), {vertex, uv, normal, givesNormal});
    }
    return read;
}

TEST(FaceCorners, EveryFormReadsAsTheRulesSay) {
    const struct {
        const char* line;
        std::vector<int32_t> fields;
    } cases[] = {
        {"7 7/3 7//5 7/3/5", {7, 1, 1, 0, 7, 3, 1, 0, 7, 1, 5, 1, 7, 3, 5, 1}},
        {"/2/3 1// 1/2/3/9", {1, 1, 1, 0, 1, 1, 1, 0, 1, 2, 3, 1}},
        {"-1/-2/-3 +4 1.5/2x", {-1, -2, -3, 1, 4, 1, 1, 0, 1, 2, 1, 0}},
        {"1///3 1/x/3 1// 1/2/x", {1, 1, 3, 1, 1, 1, 3, 1, 1, 1, 1, 0, 1, 2, 1, 0}},
        {"1234567890/2 -", {1234567890, 2, 1, 0, 1, 1, 1, 0}},
        {"1 2 # 3", {1, 1, 1, 0, 2, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Fast(c.line), c.fields) << c.line;
        EXPECT_EQ(Fast(c.line), Model(c.line)) << c.line;
    }
}

TEST(FaceCornersDifferential, RandomCornersReadAsTheRulesRead) {
    std::mt19937 random(99);
    static const char* const pieces[] = {"/", "//", "1", "23", "-4", "+5", "0", "999999999", "1234567890", "x", "#",
                                         " ",  "\t", "  ", ".", "-", "7e1", "\xC3\xA9", "3/", "/9"};
    for (int round = 0; round < 100000; ++round) {
        std::string line;
        for (int n = static_cast<int>(random() % 12); n > 0; --n) line += pieces[random() % std::size(pieces)];
        // The parser hands over lines whose first word starts at the front.
        while (!line.empty() && (line[0] == ' ' || line[0] == '\t')) line.erase(0, 1);
        ASSERT_EQ(Fast(line), Model(line)) << testing::PrintToString(line);
    }
}

// ScanNumbers reads some words where they stand; the values and the rest
// of the line must be what cutting each word off first gives.
TEST(FaceCornersDifferential, NumbersOfALineReadAsWordByWord) {
    std::mt19937 random(17);
    static const char* const pieces[] = {"1", "-2.5", ".5", "1e3", "1e", "e", "0x1p3", "inf", " ", "\t", "x", "+",
                                         "00000000000000000000001", "1.000000000000000000001", "9e999", "#"};
    for (int round = 0; round < 100000; ++round) {
        std::string line;
        for (int n = static_cast<int>(random() % 10); n > 0; --n) line += pieces[random() % std::size(pieces)];
        while (!line.empty() && (line[0] == ' ' || line[0] == '\t')) line.erase(0, 1);
        const int most = 1 + static_cast<int>(random() % 3);

        std::string fastLine = line;
        Text text{fastLine.data(), fastLine.data() + fastLine.size()};
        double fast[3] = {-1, -2, -3};
        ScanNumbers(text, fast, most);

        std::vector<char> rest(line.begin(), line.end());
        rest.push_back('\0');
        std::vector<char> word(rest.size());
        double slow[3] = {-1, -2, -3};
        for (int i = 0; i < most && model::NextToken(word.data(), rest.data(), true, '\0'); ++i) {
            model::ScanDouble(word.data(), slow[i]);
        }
        for (int i = 0; i < 3; ++i) ASSERT_EQ(std::memcmp(&fast[i], &slow[i], sizeof(double)), 0) << line << " #" << i;
        ASSERT_EQ(text.view(), std::string(rest.data())) << line;
    }
}

}  // namespace
