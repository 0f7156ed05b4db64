// The document the host writes out: PNG through stb, read back here.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <cstdio>
#include <vector>

#include "platform/host/document/document.h"
#include "tests/platform/host/fixture_plugin.h"
#include "tests/platform/host/platform_fixture.h"

namespace {

using namespace standin;

TEST(HostDocument, PngReadsBackPixelForPixel) {
    Document document;
    ASSERT_TRUE(SizeDocument(document, 5, 3));
    for (int32_t row = 0; row < 3; ++row) {
        for (int32_t column = 0; column < 5; ++column) {
            const FixtureRgba rgba = FixturePixel(row, column);
            uint8_t* pixel = &document.rgba[(row * 5 + column) * 4];
            pixel[0] = rgba.r;
            pixel[1] = rgba.g;
            pixel[2] = rgba.b;
            pixel[3] = static_cast<uint8_t>(column * 60);  // alpha must survive too
        }
    }
    const std::wstring path = platform_test::ScratchPath(L"document.png");
    std::string reason;
    ASSERT_TRUE(WritePng(document, path, &reason)) << reason;

    std::FILE* file = _wfopen(path.c_str(), L"rb");
    ASSERT_NE(file, nullptr);
    int columns = 0, rows = 0, channels = 0;
    stbi_uc* read = stbi_load_from_file(file, &columns, &rows, &channels, 4);
    std::fclose(file);
    ASSERT_NE(read, nullptr) << stbi_failure_reason();
    EXPECT_EQ(columns, 5);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(channels, 4);
    EXPECT_EQ(std::vector<uint8_t>(read, read + 5 * 3 * 4), document.rgba);
    stbi_image_free(read);
}

TEST(HostDocument, RefusesSizesItCannotHoldAndFilesItCannotWrite) {
    Document document;
    for (const auto& [columns, rows] : {std::pair{0, 5}, std::pair{5, -1}, std::pair{32767, 32767}}) {
        EXPECT_FALSE(SizeDocument(document, columns, rows)) << columns << " x " << rows;
        EXPECT_TRUE(document.rgba.empty());
    }
    std::string reason;
    EXPECT_FALSE(WritePng(document, platform_test::ScratchPath(L"empty.png"), &reason));
    ASSERT_TRUE(SizeDocument(document, 2, 2));
    EXPECT_FALSE(WritePng(document, platform_test::ScratchPath(L"no-such-folder\\out.png"), &reason));
    EXPECT_EQ(reason, "cannot create the file");
}

}  // namespace
