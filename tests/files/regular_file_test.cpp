#include "files/regular_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/files/non_files.h"
#include "tests/files/served_pipe.h"
#include "tests/files/temp_folder.h"

namespace {

std::string ReadAll(std::FILE* stream) {
    std::string bytes;
    for (int c; (c = std::fgetc(stream)) != EOF;) bytes += static_cast<char>(c);
    return bytes;
}

TEST(RegularFile, NoDevicePipeOrFolderOpens) {
    const TempFolder folder;
    for (const std::string& name : NonFiles(folder.root())) {
        SCOPED_TRACE(name);
        for (const FileMode mode : {FileMode::text, FileMode::binary}) {
            WithinTenSeconds([name, mode, path = NonFilePath(folder.root(), name)] {
                std::FILE* stream = OpenRegularFile(path.c_str(), mode);
                EXPECT_EQ(stream, nullptr) << name;
                if (stream != nullptr) std::fclose(stream);
            });
        }
    }
}

#ifdef _WIN32
// Refused by its name, a pipe is never connected to, in any of the
// namespaces that reach it: the test's own pipe sees no client, where
// opening it by the same name, as the control does, connects one.
TEST(RegularFile, APipeIsRefusedWithoutConnectingToIt) {
    // The served names are \\.\pipe\..., spelled here in the namespace tried.
    const auto spelled = [](const wchar_t* prefix, const ServedPipe& pipe) { return prefix + pipe.name().substr(4); };
    for (const wchar_t* prefix : {L"\\\\.\\", L"\\\\?\\", L"\\??\\"}) {
        const std::wstring shownPrefix(prefix);
        SCOPED_TRACE(std::string(shownPrefix.begin(), shownPrefix.end()));
        const ServedPipe pipe;
        ASSERT_TRUE(pipe.Serving());
        const std::wstring name = spelled(prefix, pipe);
        for (const FileMode mode : {FileMode::text, FileMode::binary}) {
            EXPECT_EQ(OpenRegularFile(reinterpret_cast<const char16_t*>(name.c_str()), mode), nullptr);
        }
        EXPECT_FALSE(pipe.Connected());

        const ServedPipe control;
        ASSERT_TRUE(control.Serving());
        const HANDLE client =
            CreateFileW(spelled(prefix, control).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(client, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(control.Connected());
        CloseHandle(client);
    }
}
#endif

// Names that only begin like a device's, and names outside ASCII, are
// files like any other.
TEST(RegularFile, FilesOpenByTheirWholeName) {
    const TempFolder folder;
    for (const char* name : {"plain.mtl", "com10.mtl", "nul2.mtl", "console.mtl", "lpt.mtl",
                             "caf\xC3\xA9 \xE2\x82\xAC.mtl", "\xF0\x9F\x98\x80.mtl"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = folder.Write(name, "newmtl a\n");
        std::FILE* stream = OpenRegularFile(file.u16string().c_str(), FileMode::text);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(ReadAll(stream), "newmtl a\n");
        std::fclose(stream);
    }
}

// The text mode is the system's: on Windows a line's CR LF reads as LF.
TEST(RegularFile, TextModeIsTheSystemsAndBinaryModeTakesBytesAsTheyStand) {
    const TempFolder folder;
    const std::string bytes("a\r\nb\0c\x1A" "d", 8);
    const std::filesystem::path file = folder.Write("bytes.bin", bytes);
    std::FILE* binary = OpenRegularFile(file.u16string().c_str(), FileMode::binary);
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(ReadAll(binary), bytes);
    std::fclose(binary);
    std::FILE* text = OpenRegularFile(file.u16string().c_str(), FileMode::text);
    ASSERT_NE(text, nullptr);
#ifdef _WIN32
    EXPECT_EQ(ReadAll(text), std::string("a\nb\0c", 5)) << "Ctrl-Z ends a file read as text";
#else
    EXPECT_EQ(ReadAll(text), bytes);
#endif
    std::fclose(text);
}

TEST(RegularFile, MissingFilesDoNotOpen) {
    const TempFolder folder;
    EXPECT_EQ(OpenRegularFile((folder.root() / "missing.png").u16string().c_str(), FileMode::binary), nullptr);
    EXPECT_EQ(OpenRegularFile(u"", FileMode::binary), nullptr);
}

}  // namespace
