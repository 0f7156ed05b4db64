// objhost.exe run as a user runs it: exit codes, its one-line messages and
// the PNG it writes, with the tests' own plug-in in the real one's place.
#include <gtest/gtest.h>
#include <windows.h>

#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/process/module_path.h"
#include "tests/platform/host/fixture_plugin.h"
#include "tests/platform/host/objhost_runner.h"
#include "tests/platform/host/platform_fixture.h"

namespace {

using platform_test::Outcome;
using platform_test::ReadAll;
using platform_test::RunObjhost;
using platform_test::ScratchFile;
using platform_test::ScratchPath;
using standin::BesideExecutable;

// Sets an environment variable for the child and takes it away again.
class Environment {
public:
    Environment(std::wstring name, const std::wstring& value) : name_(std::move(name)) {
        SetEnvironmentVariableW(name_.c_str(), value.c_str());
    }
    ~Environment() { SetEnvironmentVariableW(name_.c_str(), nullptr); }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    std::wstring name_;
};

std::wstring FixturePlugin() { return BesideExecutable(L"fixture_plugin.dll"); }

TEST(ObjhostRun, RefusesBadCommandLinesAndFilesWithOneLine) {
    const std::wstring model = ScratchFile(L"cube.obj", "v 0 0 0\n");
    struct Case {
        std::vector<std::wstring> arguments;
        DWORD exitCode;
        const char* line;
    };
    const Case cases[] = {
        {{L"--wireframe", model}, 2, "objhost: unknown option '--wireframe'\n"},
        {{L"--size", L"12x0", model}, 2, "objhost: bad size '12x0': give WxH, each from 1 to 32767\n"},
        {{L"--size"}, 2, "objhost: --size needs a value\n"},
        {{ScratchPath(L"absent.obj")}, 1, nullptr},
        {{L"--plugin", ScratchPath(L"absent.dll"), model}, 1, nullptr},
    };
    for (const Case& c : cases) {
        const Outcome run = RunObjhost(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        if (c.line != nullptr) {
            EXPECT_EQ(run.err, c.line);
        }
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

// What is not a regular file is refused by name before any plug-in is
// loaded: the plug-in given here does not exist, so a document that got past
// the host would end with a message about the plug-in instead.
TEST(ObjhostRun, RefusesDocumentsThatAreNotRegularFiles) {
    const std::wstring folder = ScratchPath(L"folder.obj");
    CreateDirectoryW(folder.c_str(), nullptr);
    struct Case {
        std::wstring document;
        const char* reason;
    };
    const Case cases[] = {
        {folder, "it is a folder, not a regular file"},
        {ScratchPath(L"."), "it is a folder, not a regular file"},
        {L"CON", "it is a device, not a regular file"},
        {L"nul", "it is a device, not a regular file"},
        {L"COM1", "it is a device, not a regular file"},
        {ScratchPath(L"CON.obj"), "it is a device, not a regular file"},
        {L"\\\\.\\pipe\\objfmt-document", "it is a pipe, not a regular file"},
    };
    for (const Case& c : cases) {
        const Outcome run = RunObjhost({L"--plugin", ScratchPath(L"absent.dll"), L"--size", L"8x8", c.document});
        EXPECT_EQ(run.exitCode, 1u) << run.err;
        std::string document(c.document.begin(), c.document.end());
        EXPECT_EQ(run.err, "objhost: " + document + ": " + c.reason + "\n");
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
    RemoveDirectoryW(folder.c_str());  // the scratch folder is emptied of files only
}

// The system's text for a failure, not its number alone.
TEST(ObjhostRun, SaysWhyTheSystemRefusedInWords) {
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   ERROR_FILE_NOT_FOUND, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr) << "the system has no text for error 2";
    const std::wstring systemText(text);
    LocalFree(text);

    const std::wstring missing = ScratchPath(L"absent.obj");
    const Outcome run = RunObjhost({missing});
    EXPECT_EQ(run.exitCode, 1u);
    const std::string start = "objhost: " + std::string(missing.begin(), missing.end()) + ": cannot open it: ";
    const std::string end = " (error 2)\n";
    ASSERT_EQ(run.err.rfind(start, 0), 0u) << run.err;
    ASSERT_GE(run.err.size(), start.size() + end.size());
    ASSERT_EQ(run.err.compare(run.err.size() - end.size(), end.size(), end), 0) << run.err;
    const std::string words = run.err.substr(start.size(), run.err.size() - start.size() - end.size());
    ASSERT_FALSE(words.empty()) << run.err;
    EXPECT_EQ(systemText.rfind(std::wstring(words.begin(), words.end()), 0), 0u) << run.err;
}

TEST(ObjhostRun, HelpGoesToStandardOutput) {
    const Outcome run = RunObjhost({L"-h"});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.out.rfind("usage: objhost", 0), 0u) << run.out;
    for (const char* option : {"-o ", "--size ", "--pixels", "--layer", "--no-layer", "-v ", "-h", "--record ", "--replay ",
                               "--play-mode ", "--about"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
    EXPECT_TRUE(run.err.empty());
}

TEST(ObjhostRun, OpensThroughThePlugInAndWritesTheRowsAsPng) {
    const std::wstring model = ScratchFile(L"crate.obj", "v 0 0 0\n");
    const std::wstring output = ScratchPath(L"crate.png");
    DeleteFileW(output.c_str());
    const Outcome run = RunObjhost({L"--plugin", FixturePlugin(), L"--size", L"5x4", L"-v", L"-o", output, model});
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_NE(run.out.find("crate.png (5 x 4)"), std::string::npos) << run.out;
    for (const char* line : {"prepare: noError (0)", "read start: noError (0)", "read continue: noError (0)",
                             "read finish: noError (0)", "peak memory"}) {
        EXPECT_NE(run.err.find(line), std::string::npos) << line << " in\n" << run.err;
    }

    int columns = 0, rows = 0, channels = 0;
    std::FILE* file = _wfopen(output.c_str(), L"rb");
    ASSERT_NE(file, nullptr);
    stbi_uc* pixels = stbi_load_from_file(file, &columns, &rows, &channels, 4);
    std::fclose(file);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(columns, 5);
    ASSERT_EQ(rows, 4);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const stbi_uc* rgba = pixels + (row * columns + column) * 4;
            const FixtureRgba expected = FixturePixel(row, column);
            EXPECT_EQ(rgba[0], expected.r);
            EXPECT_EQ(rgba[1], expected.g);
            EXPECT_EQ(rgba[2], expected.b);
            EXPECT_EQ(rgba[3], expected.a);
        }
    }
    stbi_image_free(pixels);
}

TEST(ObjhostRun, AFailedSelectorEndsTheOpenWithItsStatus) {
    const std::wstring model = ScratchFile(L"broken.obj", "v 0 0 0\n");
    const std::wstring output = ScratchPath(L"broken.png");
    DeleteFileW(output.c_str());
    const Environment environment(L"FIXTURE_FAIL", L"3:-30501");
    const Outcome run = RunObjhost({L"--plugin", FixturePlugin(), L"-o", output, model});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.err,
              "objhost: read continue failed: errCannotRead (-30501) (the file could not be read, or the renderer did "
              "not start: --layer takes the scene as a 3D layer without rows)\n");
    EXPECT_EQ(GetFileAttributesW(output.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Presses Ctrl-C on the child's console once the plug-in is inside read
// continue, as a user would.
void PressCtrlCWhenWaiting(DWORD child) {
    const std::wstring waiting = ScratchPath(L"waiting");
    for (int tick = 0; tick < 2000 && GetFileAttributesW(waiting.c_str()) == INVALID_FILE_ATTRIBUTES; ++tick) Sleep(10);
    FreeConsole();
    if (!AttachConsole(child)) ADD_FAILURE() << "cannot attach to the console of objhost.exe (error " << GetLastError() << ")";
    SetConsoleCtrlHandler(nullptr, TRUE);  // not this process
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) ADD_FAILURE() << "no Ctrl-C (error " << GetLastError() << ")";
    FreeConsole();
}

TEST(ObjhostRun, CtrlCMakesThePlugInStop) {
    const std::wstring model = ScratchFile(L"slow.obj", "v 0 0 0\n");
    DeleteFileW(ScratchPath(L"waiting").c_str());
    const Environment environment(L"FIXTURE_WAIT_FOR_STOP", ScratchPath(L"waiting"));
    const Outcome run =
        RunObjhost({L"--plugin", FixturePlugin(), L"-o", ScratchPath(L"slow.png"), model}, PressCtrlCWhenWaiting);
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.err, "objhost: read continue failed: errUserCancelled (-128)\n");
}

TEST(ObjhostRun, ExecutableIsLargeAddressAware) {
    const std::string image = ReadAll(BesideExecutable(L"objhost.exe"));
    ASSERT_GT(image.size(), 0x40u);
    uint32_t header = 0;
    std::memcpy(&header, image.data() + 0x3C, 4);
    ASSERT_LT(header + 24u, image.size());
    ASSERT_EQ(image.compare(header, 4, std::string("PE\0\0", 4)), 0);
    uint16_t characteristics = 0;
    std::memcpy(&characteristics, image.data() + header + 22, 2);
    EXPECT_NE(characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE, 0);
}

}  // namespace
