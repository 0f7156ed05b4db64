// The bridge loading real libraries the way the plug-in does in a host:
// the recording runtime from required\ beside this executable, never one of
// the decoys beside it, in the current directory or in the document's folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "render/runtime_loader.h"
#include "tests/render/bridge_fixture.h"
#include "tests/render/recording_runtime.h"

namespace {

namespace fs = std::filesystem;

// Places copies of rt3d.dll where a wrong search would find them, runs the bridge or its loader,
// and checks which library entered the process. SetUp builds the folders and makes the one called
// cwd current; TearDown looks for a .loaded file beside each decoy, then restores the directory
// and removes the folders. The test needs rt3d.dll, required and one_export beside its executable.
fs::path ExecutableFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(std::wstring(path, length)).parent_path();
}

fs::path CurrentDirectory() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, path);
    return fs::path(std::wstring(path, length));
}

// A folder path as the loader is given one: with its trailing backslash.
std::u16string Folder(const fs::path& path) { return (path / "").u16string(); }

// GetModuleHandleW adds no reference, so asking does not keep the library loaded. A full path asks
// about that very file, not a namesake from another folder.
bool Loaded(const fs::path& library) { return GetModuleHandleW(library.c_str()) != nullptr; }

class WindowsLoading : public BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        app = ExecutableFolder();
        work = fs::temp_directory_path() / ("bridge_loading_" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(work);
        for (const fs::path& folder : {work / "cwd", work / "document", work / "empty"}) fs::create_directories(folder);
        // A marker left by an earlier run would fail TearDown. Those of the other decoys vanish
        // with the work folder, but this one lies beside the executable.
        fs::remove(app / "rt3d.dll.loaded");
        for (const fs::path& folder : {work / "cwd", work / "document"}) fs::copy_file(app / "rt3d.dll", folder / "rt3d.dll");
        saved = CurrentDirectory();
        ASSERT_TRUE(SetCurrentDirectoryW((work / "cwd").c_str()));
        documentPath = (work / "document" / "cube.obj").u16string();
    }
    void TearDown() override {
        BridgeFixture::TearDown();
        EXPECT_EQ(CurrentDirectory(), work / "cwd") << "the current directory was not restored";
        for (const fs::path& decoy : {app / "rt3d.dll", work / "cwd" / "rt3d.dll", work / "document" / "rt3d.dll"}) {
            EXPECT_FALSE(fs::exists(decoy.string() + ".loaded")) << decoy << " was loaded";
        }
        EXPECT_FALSE(RuntimeLoaded());
        // Windows does not remove a directory that is a process's current one, so the switch back
        // precedes the removal.
        SetCurrentDirectoryW(saved.c_str());
        fs::remove_all(work);
    }

    fs::path app, work, saved;
};

TEST_F(WindowsLoading, TheRuntimeComesFromRequiredBesideTheHost) {
    const fs::path runtime = app / "required" / "rt3d.dll";
    PrepareContext();
    HMODULE held = nullptr;
    RecordingState* state = nullptr;
    RunTwoBandLifetime([&] {
        ASSERT_TRUE(Loaded(runtime));
        // Held past command 102, to read what the runtime saw.
        held = LoadLibraryExW(runtime.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        // Asking the loaded library itself gives the state that its own instances write to.
        const auto stateOf = reinterpret_cast<RecordingState*(HOSTCALL*)()>(
            reinterpret_cast<void*>(GetProcAddress(held, "RecordingRuntimeState")));
        ASSERT_NE(stateOf, nullptr);
        state = stateOf();
        EXPECT_EQ(fs::path(std::u16string(state->directoryAtLoad)), app / "required");
        EXPECT_EQ(CurrentDirectory(), work / "cwd");
    });
    // A failed ASSERT inside the lambda leaves only the lambda, so the pointer is checked again
    // before use.
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(std::string(state->log, state->logLength), ExpectedTwoBandLifetime(4));
    EXPECT_EQ(state->instancesLive, 0);
    // The state lives in the library, so the log had to be read before this. Dropping the test's
    // reference unloads the library only if the bridge has given up its own.
    FreeLibrary(held);
    EXPECT_FALSE(Loaded(runtime)) << "the bridge kept the runtime loaded";
}

TEST_F(WindowsLoading, ALibraryWithOneExportIsReleasedAtOnce) {
    EXPECT_FALSE(LoadRuntime(Folder(app / "one_export").c_str()));
    EXPECT_FALSE(Loaded(app / "one_export" / "rt3d.dll"));
}

TEST_F(WindowsLoading, AFolderWithoutTheRuntimeLoadsNoOtherOne) {
    EXPECT_FALSE(LoadRuntime(Folder(work / "empty").c_str()));
    // A bare name matches a loaded module from whatever folder it came.
    EXPECT_EQ(GetModuleHandleW(L"rt3d.dll"), nullptr);
}

}  // namespace
