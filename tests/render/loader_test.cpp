// The runtime loader's decisions against a stand-in system: where it looks,
// what it changes while loading, and when it gives up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/renderer.h"
#include "render/runtime_loader.h"
#include "tests/render/fake_runtime_library.h"
#include "tests/render/recording_runtime.h"

namespace {

using Events = std::vector<std::string>;

class Loader : public ::testing::Test {
protected:
    // Runs while the system member still exists, so the fake's state can be read here. Each test
    // must have detached its renderers and unloaded the runtime by now.
    void TearDown() override {
        EXPECT_EQ(RuntimeUsers(), 0);
        EXPECT_FALSE(RuntimeLoaded());
        EXPECT_EQ(FakeSystem().loadedLibraries, 0);
        EXPECT_EQ(FakeSystem().currentDirectory, directoryBefore) << "the current directory was not restored";
    }
    // Attaches and detaches one renderer; whether it got an instance.
    bool AttachOnce() {
        // Attaching reports success even when no library was found, so the instance pointer is
        // what tells the cases apart. It is read before detaching, which clears it.
        Renderer renderer;
        EXPECT_TRUE(AttachRuntime(&renderer));
        const bool instance = renderer.instance != nullptr;
        DetachRuntime(&renderer);
        return instance;
    }

    FakeSystemScope system;
    // Declared after system because members are initialised in order: the scope resets the state
    // first, then the fresh directory is copied. A test that changes the current directory must
    // update this too, or TearDown reports it as not restored.
    std::u16string directoryBefore = FakeSystem().currentDirectory;
};

struct Placement {
    const char* name;
    std::u16string executable;
    std::u16string library;  // where the library lies; empty for nowhere
    Events events;           // what the loader did
    bool instance;
};

class RuntimePlacement : public Loader, public ::testing::WithParamInterface<Placement> {};

TEST_P(RuntimePlacement, IsLookedForInTheExecutablesRequiredFolderOnly) {
    const Placement& p = GetParam();
    FakeSystem().executablePath = p.executable;
    if (!p.library.empty()) FakeSystem().libraries[p.library] = FakeExports::Both;
    EXPECT_EQ(AttachOnce(), p.instance);
    // Compares the whole sequence, so an extra search elsewhere fails the test just as a missing
    // step does.
    EXPECT_EQ(FakeSystem().events, p.events);
}

// A successful load enters the folder, loads by full path, goes back to the old directory, and
// frees on the last detach. A failed load still goes back but has nothing to free.
const Placement kPlacements[] = {
    {"BesideTheHost", u"C:\\App\\host.exe", u"C:\\App\\required\\rt3d.dll",
     {"cd C:\\App\\required\\", "load C:\\App\\required\\rt3d.dll", "cd C:\\Work\\", "free"}, true},
    {"NotThere", u"C:\\App\\host.exe", u"",
     {"cd C:\\App\\required\\", "load C:\\App\\required\\rt3d.dll", "cd C:\\Work\\"}, false},
    // One beside the host is not the one in required.
    {"OnlyBesideTheHost", u"C:\\App\\host.exe", u"C:\\App\\rt3d.dll",
     {"cd C:\\App\\required\\", "load C:\\App\\required\\rt3d.dll", "cd C:\\Work\\"}, false},
    {"DeepFolder", u"D:\\a\\b c\\d\\host.exe", u"D:\\a\\b c\\d\\required\\rt3d.dll",
     {"cd D:\\a\\b c\\d\\required\\", "load D:\\a\\b c\\d\\required\\rt3d.dll", "cd C:\\Work\\", "free"}, true},
    // Without a folder the library's path would be relative: nothing is loaded.
    {"NoFolder", u"host.exe", u"required\\rt3d.dll", {}, false},
    {"NoPath", u"", u"", {}, false},
};

INSTANTIATE_TEST_SUITE_P(Loader, RuntimePlacement, ::testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Loader, AnExecutablePathThatCannotBeHadLoadsNothing) {
    FakeSystem().executablePathAvailable = false;
    FakeSystem().libraries[u"C:\\App\\required\\rt3d.dll"] = FakeExports::Both;
    EXPECT_FALSE(AttachOnce());
    EXPECT_TRUE(FakeSystem().events.empty());
}

TEST_F(Loader, AnExecutablePathThatLeavesNoRoomForTheLibraryLoadsNothing) {
    // 4096 units hold the folder, "required\" and "rt3d.dll" with the terminator.
    const std::u16string folder = u"C:\\" + std::u16string(4096 - 3 - 9 - 8 - 2, u'f') + u"\\";
    // The folder is 3 + 4074 + 1 = 4078 units; 9 for the subfolder, 8 for the file name and 1 for
    // the terminator bring it to exactly 4096.
    FakeSystem().executablePath = folder + u"host.exe";
    FakeSystem().libraries[folder + u"required\\rt3d.dll"] = FakeExports::Both;
    EXPECT_TRUE(AttachOnce());
    // The first attach left its own events; without clearing them the check for none below would
    // fail.
    FakeSystem().events.clear();
    // One more unit of folder makes the total 4097, one too many, although the library exists at
    // that path.
    const std::u16string longer = u"C:\\" + std::u16string(4096 - 3 - 9 - 8 - 1, u'f') + u"\\";
    FakeSystem().executablePath = longer + u"host.exe";
    FakeSystem().libraries[longer + u"required\\rt3d.dll"] = FakeExports::Both;
    EXPECT_FALSE(AttachOnce());
    EXPECT_TRUE(FakeSystem().events.empty());
}

TEST_F(Loader, ACurrentDirectoryThatCannotBeSavedLoadsNothing) {
    FakeSystem().libraries[u"C:\\App\\required\\rt3d.dll"] = FakeExports::Both;
    FakeSystem().currentDirectory = u"C:\\" + std::u16string(257, u'd');  // 260 units with the terminator
    directoryBefore = FakeSystem().currentDirectory;
    EXPECT_FALSE(AttachOnce());
    EXPECT_TRUE(FakeSystem().events.empty());
    // Now 259 units and the terminator fill a buffer of 260 exactly, so the directory can be saved
    // and the load goes ahead.
    FakeSystem().currentDirectory.pop_back();
    directoryBefore = FakeSystem().currentDirectory;
    EXPECT_TRUE(AttachOnce());
}

TEST_F(Loader, LoadRuntimeNeedsAFolder) {
    // Registered under its bare name, so treating a null folder as an empty one would find it and
    // load it.
    FakeSystem().libraries[u"rt3d.dll"] = FakeExports::Both;
    EXPECT_FALSE(LoadRuntime(nullptr));
    EXPECT_TRUE(FakeSystem().events.empty());
}

TEST_F(Loader, ALoadedLibraryIsNotLoadedAgain) {
    FakeSystem().libraries[u"E:\\rt\\rt3d.dll"] = FakeExports::Both;
    ASSERT_TRUE(LoadRuntime(u"E:\\rt\\"));
    // The second call succeeds although nothing lies in its folder: the library already loaded
    // answers for it, and the events show no second attempt.
    EXPECT_TRUE(LoadRuntime(u"F:\\other\\"));
    EXPECT_EQ(FakeSystem().loadedLibraries, 1);
    EXPECT_EQ(FakeSystem().events, (Events{"cd E:\\rt\\", "load E:\\rt\\rt3d.dll", "cd C:\\Work\\"}));
    UnloadRuntime();
    // Unloading twice must free once; a second free would take the count to -1.
    UnloadRuntime();
    EXPECT_EQ(FakeSystem().loadedLibraries, 0);
}

TEST_F(Loader, AFailedLoadIsKeptWhileRenderersAreAttached) {
    Renderer first, second;
    AttachRuntime(&first);
    // The library appears only after the first attach has failed. The second renderer still gets
    // no instance, because the loader tries again only once both have detached.
    FakeSystem().libraries[u"C:\\App\\required\\rt3d.dll"] = FakeExports::Both;
    AttachRuntime(&second);
    EXPECT_EQ(second.instance, nullptr);
    EXPECT_EQ(RuntimeUsers(), 2);
    DetachRuntime(&first);
    DetachRuntime(&second);
    EXPECT_TRUE(AttachOnce());
}

TEST_F(Loader, InstancesComeAndGoThroughTheExports) {
    // With no library loaded, creating gives null and retiring null has to be harmless.
    EXPECT_EQ(NewRuntimeInstance(), nullptr);
    RetireRuntimeInstance(nullptr);
    FakeSystem().libraries[u"C:\\App\\required\\rt3d.dll"] = FakeExports::Both;
    Renderer renderer;
    AttachRuntime(&renderer);
    ASSERT_NE(renderer.instance, nullptr);
    RuntimeInstance* extra = NewRuntimeInstance();
    EXPECT_EQ(RecordingRuntimeState()->instancesLive, 2);
    // Retired while the renderer is still attached, since detaching the last user unloads the
    // library that holds the retire export.
    RetireRuntimeInstance(extra);
    DetachRuntime(&renderer);
    EXPECT_EQ(RecordingRuntimeState()->instancesLive, 0);
    EXPECT_EQ(renderer.instance, nullptr);
}

}  // namespace
