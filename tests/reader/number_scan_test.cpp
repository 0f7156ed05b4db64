/*
 * Checks ScanDouble and ScanInt by reading the same word with them and with the model's versions,
 * both from the same start value, and comparing what comes out. Doubles are compared by their
 * bits. Tables fix the expected value for chosen words; generated words, printed doubles and the
 * words of corpus files are held to the model alone. The last test covers ScanNumbers, which fills
 * an array from a text and moves that text forward.
 */
#include "reader/number_scan.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/reader/text_model.h"
#include "tests/common/corpus.h"

namespace fs = std::filesystem;

namespace {

// Bits, so that -0.0, NaN payloads and infinities compare exactly.
uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value); }

// A word that holds no number must leave the caller's value untouched, so the tables give this as
// the expected result for "x", "." and "-".
constexpr double kStart = -12345.678;

// The word is taken by value, so the text points into this call's own copy. The start value comes
// back unchanged if the scan stores nothing.
double FastDouble(std::string word, double start = kStart) {
    Text text{word.data(), word.data() + word.size()};
    ScanDouble(text, start);
    return start;
}

int32_t FastInt(std::string word, int32_t start = -777) {
    Text text{word.data(), word.data() + word.size()};
    ScanInt(text, start);
    return start;
}

// The model gets only a terminated string, where the fast reader gets an explicit end.
double ModelDouble(const std::string& word, double start = kStart) {
    model::ScanDouble(word.c_str(), start);
    return start;
}

int32_t ModelInt(const std::string& word, int32_t start = -777) {
    model::ScanInt(word.c_str(), start);
    return start;
}

// Each word is read both as a double and as an integer, whatever it looks like. Failures here do
// not end the test, so the long loops ask HasFailure() themselves.
void ExpectSameAsModel(const std::string& word) {
    EXPECT_EQ(Bits(FastDouble(word)), Bits(ModelDouble(word))) << word << ": " << FastDouble(word) << " against "
                                                                << ModelDouble(word);
    EXPECT_EQ(FastInt(word), ModelInt(word)) << word;
}

TEST(NumberScan, PrefixNumbersCountAndOtherWordsLeaveTheValue) {
    const struct {
        const char* word;
        double value;
    } cases[] = {
        {"1.5e2x", 150.0}, {"0.25", 0.25},   {".5", 0.5},         {"5.", 5.0},       {"+.5e-1", 0.05},
        {"-0", -0.0},      {"-0.0e7", -0.0}, {"x", kStart},       {".", kStart},     {"-", kStart},
        {"e5", kStart},    {"+-1", kStart},  {"#1", kStart},      {"1/2/3", 1.0},    {"0.1", 0.1},
        {"9007199254740993", 9007199254740992.0}, {"1e22", 1e22}, {"1e23", 1e23},     {"123456789012345678901", 123456789012345678901.0},
        {"0.000000000000000000000000001", 1e-27}, {"2.2250738585072014e-308", 2.2250738585072014e-308},
    };
    // Both readers are held to the written value, so an error they shared could not pass as
    // agreement. 9007199254740993 is 2^53 + 1, which no double holds, and reads as the even
    // neighbour 9007199254740992.
    for (const auto& c : cases) {
        EXPECT_EQ(Bits(FastDouble(c.word)), Bits(c.value)) << c.word;
        EXPECT_EQ(Bits(ModelDouble(c.word)), Bits(c.value)) << c.word;
    }
    // An integer ends at the first character that cannot belong to it: "3.9" gives 3 and "7/3"
    // gives 7.
    const struct {
        const char* word;
        int32_t value;
    } ints[] = {
        {"42", 42}, {"-7", -7}, {"+3", 3}, {"3.9", 3}, {"x", -777}, {"-", -777}, {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN}, {"7/3", 7}, {"000000012", 12},
    };
    for (const auto& c : ints) {
        EXPECT_EQ(FastInt(c.word), c.value) << c.word;
        EXPECT_EQ(ModelInt(c.word), c.value) << c.word;
    }
}

TEST(NumberScan, WordsThatTheLibraryDecidesReadAsItReadsThem) {
    for (const char* word : {"0x1p3", "0X1.8P1", "-0x", "inf", "-Infinity", "nan", "NaN(123)", "1e999", "-1e999",
                             "1e-400", "4.9406564584124654e-324", "2.225073858507201e-308", "1e", "1e+", "1E-x",
                             "1.7976931348623159e308", "2147483648", "-2147483649", "99999999999", "00000000012",
                             "1x", "0.5x3"}) {
        ExpectSameAsModel(word);
    }
}

// Words shaped like numbers, nearly numbers, and their odd relatives.
std::string RandomNumberWord(std::mt19937& random) {
    // Gives 0 to n - 1, so n must be above zero.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // The run may be empty, which is how words such as "-", "." and "1e+" arise.
    const auto digits = [&](int most) {
        std::string d;
        for (int i = pick(most + 1); i > 0; --i) d.push_back(static_cast<char>('0' + pick(10)));
        return d;
    };
    static const char* const oddities[] = {"inf", "nan", "0x1.f", "p-3", "e", "E+", "x", ".", "-", "+", "infinity",
                                           "0x", "\xC3\xA9", "/", "1e308", "e-330"};
    std::string word;
    switch (pick(4)) {
        case 0: word += "-"; break;
        case 1: word += "+"; break;
        default: break;
    }
    word += pick(8) == 0 ? std::string(pick(30), '0') : std::string();
    // One run in five may reach 25 digits, more than a 64-bit integer can hold.
    word += digits(pick(5) == 0 ? 25 : 8);
    if (pick(2) == 0) word += "." + digits(pick(5) == 0 ? 25 : 8);
    if (pick(3) == 0) {
        word += pick(2) == 0 ? "e" : "E";
        if (pick(2) == 0) word += pick(2) == 0 ? "-" : "+";
        word += digits(3);
    }
    if (pick(6) == 0) word += oddities[pick(std::size(oddities))];
    if (pick(10) == 0) word = oddities[pick(std::size(oddities))] + word;
    return word;
}

TEST(NumberScanDifferential, RandomWordsReadAsTheLibraryReadsThem) {
    // The seed is fixed, so a failing word turns up again on the next run.
    std::mt19937 random(77);
    for (int i = 0; i < 200000; ++i) {
        ExpectSameAsModel(RandomNumberWord(random));
        if (HasFailure()) return;
    }
}

TEST(NumberScanDifferential, EveryRandomDoubleReadsBackExactly) {
    std::mt19937_64 random(5);
    for (int i = 0; i < 50000; ++i) {
        // Random bits spread the values over the whole range of exponents, so very large and very
        // small ones are common.
        const double value = std::bit_cast<double>(random());
        if (!std::isfinite(value)) continue;
        // "%.6f" prints a value near 1e300 with some 300 digits; snprintf keeps the first 63,
        // which still make a number to compare. The model is the measure rather than `value`,
        // since "%.6f" also turns 1e-9 into 0.000000.
        char text[64];
        std::snprintf(text, sizeof text, i % 2 == 0 ? "%.17g" : "%.6f", value);
        ExpectSameAsModel(text);
        if (HasFailure()) return;
    }
}

TEST(NumberScanDifferential, CorpusWordsReadAsTheLibraryReadsThem) {
    SKIP_WITHOUT_CORPUS();
    std::size_t words = 0;
    for (const fs::path& path : corpus::Files({".obj", ".mtl"})) {
        std::ifstream in(path, std::ios::binary);
        std::string word;
        while (in >> word) {
            ExpectSameAsModel(word);
            // Corner fields are read with "%d" one by one.
            std::stringstream fields(word);
            // "7//5" splits into "7", "" and "5"; the empty field is passed over.
            for (std::string field; std::getline(fields, field, '/');) {
                if (!field.empty()) {
                    EXPECT_EQ(FastInt(field), ModelInt(field)) << field;
                }
            }
            ++words;
            if (HasFailure()) return;
        }
    }
    // Keeps a corpus with hardly any words from passing unnoticed.
    EXPECT_GT(words, 100000u);
}

TEST(NumberScan, ScanNumbersFillsWhileWordsRemain) {
    std::string line = "0.5 x 7 9";
    Text text{line.data(), line.data() + line.size()};
    double values[3] = {1.0, 2.0, 3.0};
    // "x" uses up the second place and leaves its 2.0, so 7 lands in the third. The text then
    // stands at the first word not read.
    ScanNumbers(text, values, 3);
    EXPECT_EQ(values[0], 0.5);
    EXPECT_EQ(values[1], 2.0);
    EXPECT_EQ(values[2], 7.0);
    EXPECT_EQ(text.view(), "9");

    // With fewer words than places, the places left over keep their values.
    std::string shortLine = "4";
    Text shortText{shortLine.data(), shortLine.data() + shortLine.size()};
    double two[2] = {1.0, 2.0};
    ScanNumbers(shortText, two, 2);
    EXPECT_EQ(two[0], 4.0);
    EXPECT_EQ(two[1], 2.0);
}

}  // namespace
