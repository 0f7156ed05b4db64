// The resources by which the host finds, classifies and enables the
// plug-in: the property list, the scripting terminology and the extension
// entry, read back from the built module and compared field by field.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/resources/module_resources.h"
#include "tests/resources/resource_bytes.h"

namespace {

// ASSERT guards what later lines depend on, the module handle and the optional's content, while
// EXPECT lets the remaining entries still be checked.
TEST(ResourceTable, EveryResourceIsThereInUsEnglish) {
    ASSERT_NE(ShippedModule(), nullptr) << "cannot map " << std::string(ShippedModulePath().begin(), ShippedModulePath().end());
    struct Entry {
        // Either a name or a small integer in pointer form, as MAKEINTRESOURCEW makes it; the
        // latter must not be read as text, so failures report the id alone.
        const wchar_t* type;
        WORD id;
    };
    const Entry entries[] = {
        {L"PIPL", 16000}, {L"AETE", 128}, {L"_ZKQV", 1}, {L"EXVW", 16000}, {L"EXVW", 16001},
        {MAKEINTRESOURCEW(16), 1},  // version
        {MAKEINTRESOURCEW(24), 1},  // manifests
        {MAKEINTRESOURCEW(24), 2},
    };
    for (const Entry& entry : entries) {
        const auto bytes = ResourceBytes(entry.type, entry.id);
        ASSERT_TRUE(bytes.has_value()) << "id " << entry.id;
        EXPECT_FALSE(bytes->empty()) << "id " << entry.id;
        // Only language 1033: a host asking in another language finds nothing.
        EXPECT_EQ(FindResourceExW(ShippedModule(), entry.type, MAKEINTRESOURCEW(entry.id),
                                  MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)),
                  nullptr)
            << "id " << entry.id;
    }
}

// The key must have at least four characters, because the list test copies exactly four of them.
struct Property {
    const char* key;
    Bytes data;  // padded, as stored
};

// Starts a new writer for each entry; the chained calls return a reference to it, and its bytes
// are copied into the Property before the temporary goes away.
ByteWriter Data() { return ByteWriter(); }

// The properties in their order, each with the bytes the host reads.
std::vector<Property> ExpectedProperties() {
    const std::string nameKey = "$$$/VelmorPlugin/PIPLInfo/PluginName/OBJ=Alias|Wavefront";
    ByteWriter channels;
    // Four values here and twelve zeros below make sixteen 16-bit values, 32 bytes, which is a
    // multiple of 4 without padding.
    channels.Int16(1).Int16(1).Int16(1).Int16(4);
    for (int i = 0; i < 12; ++i) channels.Int16(0);
    return {
        {"kind", Data().FourCC("ZKQV").bytes},
        {"vers", Data().Int32(0x00010000).bytes},
        {"name", Data().LengthPrefixed("Alias|Wavefront").Zeros(4).bytes},
        // 1 + 56 characters, at least one zero, up to a multiple of 4
        {"znam", Data().LengthPrefixed(nameKey).Zeros(60 - 1 - nameKey.size()).bytes},
        {"wx86", Data().Chars("ENTRYPOINT1").Zeros(5).bytes},
        {"mode", Data().Byte(0xF0).Zeros(3).bytes},
        {"enbl", Data().Chars("in ( GRVX_Supports3D )").Zeros(2).bytes},
        {"fmTC", Data().FourCC("OBJ ").FourCC("ZKQT").bytes},
        {"RdTy", Data().FourCC("OBJ ").FourCC("ZKQT").bytes},
        {"RdEx", Data().Chars("OBJ ").bytes},
        {"fmtf", Data().Byte(0x20).Zeros(3).bytes},
        {"mxsz", Data().Int16(30000).Int16(30000).bytes},
        {"mxch", channels.bytes},
        {"hstm", Data().Int32(0).FourCC("OBJF").FourCC("null").Int16(128).Zeros(6).bytes},
        {"ffps", Data().Int32(1).bytes},
    };
}

// Walks the resource once from front to back: ten leading bytes, then a 16-byte header and the
// data of each property. Every read starts where the last one ended, so a wrong length also upsets
// the checks after it.
TEST(PropertyList, HoldsTheFifteenPropertiesInOrderUpToItsEnd) {
    const auto pipl = ResourceBytes(L"PIPL", 16000);
    ASSERT_TRUE(pipl.has_value());
    // The reader keeps a reference to the bytes, so the optional has to outlive it.
    ByteReader in(*pipl);
    EXPECT_EQ(in.Int16(), 1);
    EXPECT_EQ(in.Int32(), 0);
    const auto expected = ExpectedProperties();
    // Fatal on a mismatch, since the loop below takes its number of rounds from the expected list
    // and not from the resource.
    ASSERT_EQ(in.Int32(), int32_t(expected.size()));

    for (const Property& property : expected) {
        SCOPED_TRACE(property.key);
        EXPECT_EQ(uint32_t(in.Int32()), Code("ZKQT"));
        // Code accepts only an array of five characters, not a pointer; the zeroed fifth one stays
        // as the terminator.
        char key[5] = {};
        std::copy_n(property.key, 4, key);
        EXPECT_EQ(uint32_t(in.Int32()), Code(key));
        EXPECT_EQ(in.Int32(), 0);
        const int32_t length = in.Int32();
        // The stored length counts the padding as well: the 22 characters of the enbl text and 2
        // zeros give 24. The next header therefore follows the data directly, with nothing to
        // skip.
        EXPECT_EQ(length % 4, 0);
        EXPECT_EQ(in.Take(length), property.data);
        // Stops at the first property that runs past the end, because every later read would
        // answer zeros and only repeat the failure.
        ASSERT_FALSE(in.overrun);
    }
    // Catches bytes left over after the last property, which the count alone would not show.
    EXPECT_EQ(in.Remaining(), 0u);
}

// Compares raw text instead of going through ByteReader and Code, so a mistake in byte order
// shared by the reading and writing helpers cannot hide here.
TEST(PropertyList, CodesAreStoredReversedAndTheExtensionInReadingOrder) {
    const auto pipl = ResourceBytes(L"PIPL", 16000);
    ASSERT_TRUE(pipl.has_value());
    // Built from iterators, the string keeps the zero bytes, and find searches the whole resource
    // instead of stopping at the first zero.
    const std::string text(pipl->begin(), pipl->end());
    // Each property's header as it lies in the file (vendor, then key), and
    // the first bytes of its data, 16 bytes after the header starts.
    struct Case {
        const char* header;
        const char* data;
    };
    const Case cases[] = {
        {"TQKZdnik", "VQKZ"},
        {"TQKZCTmf", " JBOTQKZ"},
        {"TQKZyTdR", " JBOTQKZ"},
        {"TQKZxEdR", "OBJ "},
    };
    // The 16 bytes skipped are four 32-bit items: vendor, key, a zero and the length. For fmTC,
    // OBJ and its space are stored as an integer and appear reversed, while RdEx holds the same
    // four characters in reading order.
    for (const Case& c : cases) {
        const size_t header = text.find(c.header);
        ASSERT_NE(header, std::string::npos) << c.header;
        EXPECT_EQ(text.substr(header + 16, std::strlen(c.data)), c.data) << c.header;
    }
}

TEST(Terminology, OneSuiteOneClassFivePropertiesAndNothingElse) {
    const auto aete = ResourceBytes(L"AETE", 128);
    ASSERT_TRUE(aete.has_value());
    ByteReader in(*aete);
    EXPECT_EQ(in.Int16(), 1);
    EXPECT_EQ(in.Byte(), 1);   // major version
    EXPECT_EQ(in.Byte(), 0);   // minor version
    EXPECT_EQ(in.Int16(), 0);  // English
    EXPECT_EQ(in.Int16(), 0);  // Roman
    // The suite and its class are read without a loop, so both counts must be exactly 1 for the
    // later reads to meet the right fields.
    ASSERT_EQ(in.Int16(), 1);  // suites

    // Texts here have no padding: ten bytes precede this one, it takes 1 + 29, the empty text
    // after it takes one, and the suite's code starts at the odd offset 41.
    EXPECT_EQ(in.LengthPrefixed(), "$$$/AETE/Common/Gravix=Gravix");
    EXPECT_EQ(in.LengthPrefixed(), "");
    EXPECT_EQ(uint32_t(in.Int32()), Code("GRVS"));
    EXPECT_EQ(in.Int16(), 0);  // level
    EXPECT_EQ(in.Int16(), 0);  // version
    EXPECT_EQ(in.Int16(), 0);  // events
    ASSERT_EQ(in.Int16(), 1);  // classes

    EXPECT_EQ(in.LengthPrefixed(), "$$$/VelmorPlugin/OBJ/FormatName=Alias|Wavefront Format");
    // In the class the code comes before the empty text; in the suite above it comes after.
    EXPECT_EQ(uint32_t(in.Int32()), Code("OBJF"));
    EXPECT_EQ(in.LengthPrefixed(), "");
    struct ClassProperty {
        const char* name;
        uint32_t code;
        uint32_t type;
        int16_t flags;
    };
    const ClassProperty properties[] = {
        {"$$$/private/AETE/Inheritance=<Inheritance>", Code("c@#^"), Code("Fmt "), 0x1000},
        {"$$$/VelmorPlugin/OBJ/Platform=Platform", Code("Pltf"), Code("Pltf"), 0x3000},
        {"$$$/VelmorPlugin/OBJ/BitDepth=Bit Depth", Code("BtDp"), Code("BtDp"), 0x3000},
        {"$$$/VelmorPlugin/Radio/CompressRLE=Compress (RLE)", Code("Cmpr"), Code("bool"), 0x1000},
        {"$$$/VelmorPlugin/Radio/FlipRowOrder=Flip row order", Code("FlpV"), Code("bool"), 0x1000},
    };
    // Has to equal the number of rows in the table above, which drives the loop.
    ASSERT_EQ(in.Int16(), 5);
    for (const ClassProperty& property : properties) {
        SCOPED_TRACE(property.name);
        EXPECT_EQ(in.LengthPrefixed(), property.name);
        EXPECT_EQ(uint32_t(in.Int32()), property.code);
        EXPECT_EQ(uint32_t(in.Int32()), property.type);
        EXPECT_EQ(in.LengthPrefixed(), "");
        EXPECT_EQ(in.Int16(), property.flags);
    }
    // elements, comparison operators, enumerations
    for (int i = 0; i < 3; ++i) EXPECT_EQ(in.Int16(), 0);
    // The last three expected values are zeros, which is also what a read past the end answers, so
    // a resource cut short there would pass without this check.
    EXPECT_FALSE(in.overrun);
    EXPECT_EQ(in.Remaining(), 0u);
}

// The first two bytes are the 16-bit length 3, low byte first; it counts the letters but not the
// closing zero.
TEST(ExtensionEntry, IsTheLengthThenObjAndAZero) {
    const auto extension = ResourceBytes(L"_ZKQV", 1);
    ASSERT_TRUE(extension.has_value());
    EXPECT_EQ(*extension, (Bytes{3, 0, 'O', 'B', 'J', 0}));
}

}  // namespace
