// The version block as Windows reads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/resources/module_resources.h"

namespace {

// Each test gets its own fixture and thus its own copy of the version block. Query returns
// pointers into that copy, valid only while block_ is neither resized nor destroyed.
class VersionBlock : public testing::Test {
protected:
    void SetUp() override {
        const std::wstring path = ShippedModulePath();
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
        // A fatal failure in SetUp keeps the test body from running on an empty block.
        ASSERT_GT(size, 0u);
        block_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block_.data()));
    }

    // Answers null when the entry is absent and then leaves the caller's length untouched. T is
    // not checked against the entry, so the caller must name the type stored there.
    template <class T>
    const T* Query(const wchar_t* what, UINT* length = nullptr) {
        void* value = nullptr;
        UINT size = 0;
        if (!VerQueryValueW(block_.data(), what, &value, &size)) return nullptr;
        if (length != nullptr) *length = size;
        return static_cast<const T*>(value);
    }

    std::vector<uint8_t> block_;
};

TEST_F(VersionBlock, FixedPartNamesVersionTenOfA32BitDll) {
    const auto* fixed = Query<VS_FIXEDFILEINFO>(L"\\");
    ASSERT_NE(fixed, nullptr);
    struct Field {
        const char* name;
        DWORD actual;
        DWORD expected;
    };
    // The high part of a version packs two 16-bit numbers: 10u << 16 is 0x000A0000, major 10 and
    // minor 0.
    const Field fields[] = {
        {"signature", fixed->dwSignature, 0xFEEF04BD},
        {"file version high", fixed->dwFileVersionMS, 10u << 16},
        {"file version low", fixed->dwFileVersionLS, 0},
        {"product version high", fixed->dwProductVersionMS, 10u << 16},
        {"product version low", fixed->dwProductVersionLS, 0},
        {"flags mask", fixed->dwFileFlagsMask, 0x3F},
        {"flags", fixed->dwFileFlags, 0},
        {"operating system", fixed->dwFileOS, VOS__WINDOWS32},
        {"file type", fixed->dwFileType, VFT_DLL},
    };
    for (const Field& field : fields) EXPECT_EQ(field.actual, field.expected) << field.name;
}

TEST_F(VersionBlock, OneUnicodeStringTableForUsEnglishWithItsTranslation) {
    UINT length = 0;
    const auto* translations = Query<WORD>(L"\\VarFileInfo\\Translation", &length);
    ASSERT_NE(translations, nullptr);
    // For this binary entry the length is in bytes: 4 is exactly one pair of WORDs, language and
    // code page, hence a single translation.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translations[0], 0x0409);
    EXPECT_EQ(translations[1], 0x04B0);

    const wchar_t* names[] = {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName",
                              L"LegalCopyright", L"OriginalFilename", L"ProductName", L"ProductVersion"};
    for (const wchar_t* name : names) {
        // The table's name is the pair just checked, written as hexadecimal digits: 0409 and then
        // 04B0.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        const auto* text = Query<wchar_t>(path.c_str(), &length);
        ASSERT_NE(text, nullptr) << std::string(path.begin(), path.end());
        // For strings the length counts characters with the terminator, so a length of 1 would be
        // an empty text.
        EXPECT_GT(length, 1u) << std::string(path.begin(), path.end());
    }
    const auto* fileName = Query<wchar_t>(L"\\StringFileInfo\\040904B0\\OriginalFilename");
    ASSERT_NE(fileName, nullptr);
    // Wrapped in a wstring to compare the characters, not the two addresses.
    EXPECT_EQ(std::wstring(fileName), L"objformat.dll");
    const auto* version = Query<wchar_t>(L"\\StringFileInfo\\040904B0\\FileVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::wstring(version), L"10.0.0.0");
}

}  // namespace
