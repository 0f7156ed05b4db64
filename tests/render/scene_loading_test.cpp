// The file opener and message handler that the bridge gives the runtime,
// called as the runtime calls them: through the pointers it was handed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "render/renderer.h"
#include "tests/render/bridge_fixture.h"
#include "tests/render/fake_runtime_library.h"
#include "tests/render/operation_table.h"
#include "tests/render/recording_runtime.h"

namespace {

namespace fs = std::filesystem;

class FileOpener : public BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        FakeSystem().libraries[u"C:\\App\\required\\rt3d.dll"] = FakeExports::Both;
        static int opened = 0;
        folder = fs::temp_directory_path() /
                 ("bridge_opener_" + std::to_string(reinterpret_cast<uintptr_t>(&opened) % 100000) + "_" +
                  std::to_string(++opened) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        PrepareContext();
        ASSERT_EQ(Command(kCreateRenderer), 0);
        state = RecordingRuntimeState();
        ASSERT_NE(state->opener, nullptr);
    }
    void TearDown() override {
        BridgeFixture::TearDown();
        fs::remove_all(folder);
    }

    static void Write(const fs::path& path, const std::string& bytes) {
        std::ofstream file(path, std::ios::binary);
        ASSERT_TRUE(file.good()) << path;
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::u16string Name(const std::string& leaf) const { return (folder / leaf).u16string(); }
    V4CRuntimeStream* Open(const std::u16string& name) { return state->opener(name.c_str(), state->openerContext); }
    static std::string Content(V4CRuntimeStream* stream) {
        std::string bytes(static_cast<std::size_t>(CallAtPosition<int64_t>(stream, kStreamSize)), '\0');
        EXPECT_EQ(CallAtPosition<uint32_t>(stream, kStreamRead, static_cast<void*>(bytes.data()),
                                           static_cast<uint32_t>(bytes.size())),
                  bytes.size());
        return bytes;
    }

    FakeSystemScope system;
    RecordingState* state = nullptr;
    fs::path folder;
};

TEST_F(FileOpener, AnsweredStreamsHoldTheWholeFileUntilTheRendererEnds) {
    Write(folder / "a.png", std::string("first\0file", 10));
    Write(folder / "b.tga", "second");
    V4CRuntimeStream* a = Open(Name("a.png"));
    V4CRuntimeStream* b = Open(Name("b.tga"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(context.renderer->fileBuffers.size(), 2u);
    // The caller's reference is the only one; the blocks outlive the streams.
    EXPECT_EQ(CallAtPosition<int32_t>(a, kStreamRelease), 0);
    EXPECT_EQ(Content(b), "second");
    EXPECT_EQ(CallAtPosition<int32_t>(b, kStreamRelease), 0);
    EXPECT_EQ(context.renderer->fileBuffers.size(), 2u);
}

TEST_F(FileOpener, AnEmptyFileGivesAnEmptyStream) {
    Write(folder / "empty.bmp", "");
    V4CRuntimeStream* stream = Open(Name("empty.bmp"));
    ASSERT_NE(stream, nullptr);
    uint8_t byte = 0;
    EXPECT_EQ(stream->Size(), 0);
    EXPECT_EQ(stream->Read(&byte, 1), 0u);
    stream->Release();
}

TEST_F(FileOpener, NamesAreTakenWholeNotByTheirLowBytes) {
    // U+0169 and U+03A9 keep the low bytes 0x69 ("i") and 0xA9: a name cut
    // to its low bytes would open the decoy, which the system spells by
    // those bytes (code page 1252 on Windows, raw bytes elsewhere).
    const std::u16string name = (folder / "").u16string() + u"map\u0169\u03a9.png";
    Write(fs::path(name), "the map");
#if defined(_WIN32)
    Write(folder / fs::path(u"mapi\u00a9.png"), "decoy by low bytes");
#else
    Write(folder / "mapi\xa9.png", "decoy by low bytes");
#endif
    V4CRuntimeStream* stream = Open(name);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(Content(stream), "the map");
    stream->Release();
}

TEST_F(FileOpener, PlainAsciiNamesOpenUnchanged) {
    Write(folder / "Plain_Name-1.jpg", "jpeg");
    V4CRuntimeStream* stream = Open(Name("Plain_Name-1.jpg"));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(Content(stream), "jpeg");
    stream->Release();
}

TEST_F(FileOpener, WhatIsNoReadableFileAnswersNull) {
    fs::create_directories(folder / "a folder");
    const std::size_t before = context.renderer->fileBuffers.size();
    EXPECT_EQ(Open(Name("missing.png")), nullptr);
    EXPECT_EQ(Open(Name("a folder")), nullptr);
    EXPECT_EQ(state->opener(nullptr, state->openerContext), nullptr);
    Write(folder / "x.png", "x");
    EXPECT_EQ(state->opener(Name("x.png").c_str(), nullptr), nullptr);
    EXPECT_EQ(context.renderer->fileBuffers.size(), before);
}

#if !defined(_WIN32)
// Made of "." steps and separators, so that the longest name the opener
// takes still names the file (Windows paths that long need a form of their own).
TEST_F(FileOpener, NamesOfFourThousandNinetyFiveUnitsOpen) {
    Write(folder / "deep.png", "deep");
    std::u16string longest = Name("deep.png");
    const std::u16string step = u"/.";
    while (longest.size() + step.size() <= 4095) longest.insert(0, step);
    // Padded inside, as a name that begins with //./ is in the device namespace.
    while (longest.size() < 4095) longest.insert(2, u"/");
    V4CRuntimeStream* stream = Open(longest);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(Content(stream), "deep");
    stream->Release();
}
#endif

}  // namespace
