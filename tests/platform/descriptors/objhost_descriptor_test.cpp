// What objhost shows of a lent descriptor, and what a host session makes
// of the descriptor services at the end of an open.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/host/objhost/received_descriptor.h"
#include "tests/platform/descriptors/services_fixture.h"

namespace standin {
namespace {

using testing_support::ServicesTest;

// Checks what the host side makes of a lent scene: the summary line, the JSON file and the faults
// recorded at the end of an open. The running test executable serves as the document, so a file
// that surely exists is at hand and maps can be looked up beside it. The fixture builds a scene
// through the descriptor services and packs it into a handle; a test puts the handle into the
// session's layer, asks for the summary, then disposes of the handle and clears the field. The
// last tests go through a real plug-in instead and take the summary while read continue still
// lends the descriptor.
std::wstring ThisProgram() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, length);
}

std::wstring BesideThisProgram(const wchar_t* name) {
    const std::wstring self = ThisProgram();
    // Keeps the last backslash, so the name can follow directly. If there were none, npos + 1
    // would wrap to 0 and the bare name would remain.
    return self.substr(0, self.find_last_of(L'\\') + 1) + name;
}

std::wstring TempPath(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    // The system's answer already ends in a backslash, so the name is appended without one.
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + name;
}

class ObjhostDescriptorTest : public ServicesTest {
protected:
    // A lent scene of one mesh with 3 positions and a material whose map
    // names this test's own executable, which certainly exists.
    HostHandle LendScene(const std::string& mapName) {
        const DescriptorRef top = NewDescriptor();
        const ListRef meshes = NewList();
        const DescriptorRef mesh = NewDescriptor();
        // Nine doubles are three positions of three coordinates, 72 bytes in all. Their values do
        // not matter, only the count in the summary.
        const double vertices[9] = {};
        ds.setData(mesh, "verl"_fcc, sizeof vertices, vertices);
        // The tree is put together from the inside out: an object is filled before it joins its
        // list, and the list before it is set in its parent.
        ls.appendObject(meshes, "msho"_fcc, mesh);
        ds.setList(top, "mshl"_fcc, meshes);
        const ListRef materials = NewList();
        const DescriptorRef material = NewDescriptor();
        const ListRef maps = NewList();
        const DescriptorRef map = NewDescriptor();
        ds.setText(map, "Nm  "_fcc, mapName.c_str());
        ls.appendObject(maps, "mapo"_fcc, map);
        ds.setList(material, "mapl"_fcc, maps);
        ls.appendObject(materials, "mtlo"_fcc, material);
        ds.setList(top, "mtll"_fcc, materials);
        HostHandle handle = nullptr;
        ds.toHandle(top, &handle);
        // The handle holds packed bytes of its own, so the tree can go before the handle is used.
        ds.disposeDescriptor(top);
        return reinterpret_cast<HostHandle>(handle);
    }

    // The summary of a lent scene whose one map is named `mapName`.
    std::string Summary(HostSession& session, const std::string& mapName) {
        session.layer().sceneDescriptor = LendScene(mapName);
        objhost::Options options;
        options.layer = true;
        std::string summary, reason;
        EXPECT_TRUE(objhost::ShowReceivedDescriptor(session, options, &summary, &reason)) << reason;
        DisposeHandle(session.layer().sceneDescriptor);
        session.layer().sceneDescriptor = nullptr;
        return summary;
    }

    // The map named `bytes` is found while `file` exists, and missing after.
    void ExpectMapFoundUntilRemoved(HostSession& session, const std::string& bytes, const std::filesystem::path& file) {
        EXPECT_NE(Summary(session, bytes).find(bytes + " (found)"), std::string::npos) << Summary(session, bytes);
        std::filesystem::remove(file);
        EXPECT_NE(Summary(session, bytes).find(bytes + " (missing)"), std::string::npos) << Summary(session, bytes);
    }
};

TEST_F(ObjhostDescriptorTest, TheLentTreeIsWrittenAsJsonAndSummarisedWithItsMapsCheckedBesideTheDocument) {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring path(self, length);
    const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);

    HostSession session;
    std::string reason;
    // The document is this executable, so a map of the same name sits beside it.
    ASSERT_TRUE(session.OpenDocument(path, &reason)) << reason;
    session.layer().sceneDescriptor = LendScene(std::string(name.begin(), name.end()));

    objhost::Options options;
    options.layer = true;
    options.descriptorOutput = TempPath(L"objhost_descriptor_test.json");
    // Asks for the numbers themselves in the JSON, which the check of the "values" entry needs.
    options.descriptorData = true;
    std::string summary;
    ASSERT_TRUE(objhost::ShowReceivedDescriptor(session, options, &summary, &reason)) << reason;
    // No faces or corners were built, so those counts must appear as 0, and a count of one takes
    // the singular.
    EXPECT_EQ(summary, "received 1 mesh, 3 positions, 0 faces, 0 corners, 1 material; maps: " +
                           std::string(name.begin(), name.end()) + " (found)");

    std::ifstream file(std::filesystem::path(options.descriptorOutput));
    const auto json = nlohmann::ordered_json::parse(std::string(std::istreambuf_iterator<char>(file), {}));
    // Closed first, because Windows does not delete a file that this stream still holds open.
    file.close();
    _wremove(options.descriptorOutput.c_str());
    EXPECT_EQ(json["mshl"][0]["class"], "msho");
    // The nine numbers are grouped by position, which gives three entries.
    EXPECT_EQ(json["mshl"][0]["verl"]["values"].size(), 3u);

    DisposeHandle(session.layer().sceneDescriptor);
    // Cleared after disposal so that the session does not keep a dead handle.
    session.layer().sceneDescriptor = nullptr;
}

TEST_F(ObjhostDescriptorTest, AMissingMapAndANoLayerOpenAreSaidSo) {
    HostSession session;
    std::string reason;
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    ASSERT_TRUE(session.OpenDocument(std::wstring(self, length), &reason)) << reason;
    session.layer().sceneDescriptor = LendScene("no such texture.png");

    objhost::Options options;
    options.layer = true;
    std::string summary;
    ASSERT_TRUE(objhost::ShowReceivedDescriptor(session, options, &summary, &reason));
    EXPECT_NE(summary.find("no such texture.png (missing)"), std::string::npos) << summary;

    // The descriptor is still in place; switching the option off alone must change the summary, so
    // the option decides and not the handle.
    options.layer = false;
    ASSERT_TRUE(objhost::ShowReceivedDescriptor(session, options, &summary, &reason));
    EXPECT_NE(summary.find("no 3D-layer record"), std::string::npos) << summary;
    DisposeHandle(session.layer().sceneDescriptor);
    session.layer().sceneDescriptor = nullptr;
}

// Names that the system opens as something other than a file on disk are
// no map, wherever the document sits: the summary must not call them found.
TEST_F(ObjhostDescriptorTest, DevicesPipesAndFoldersAreNoMaps) {
    HostSession session;
    std::string reason;
    ASSERT_TRUE(session.OpenDocument(ThisProgram(), &reason)) << reason;
    wchar_t windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    // The Windows folder certainly exists, so it shows that existing is not enough: a map has to
    // be a file.
    const std::string folder(windows, windows + length);
    // Reserved names count with an extension too, as in aux.png, and also when written as device
    // or pipe paths.
    for (const std::string& name : std::vector<std::string>{"CON", "NUL", "COM1", "aux.png", "\\\\.\\NUL", "\\\\.\\PIPE\\x", "Z:\\dev\\null",
                                                                folder}) {
        SCOPED_TRACE(name);
        // Packed anew for every name, which is why each pass ends by disposing of it.
        session.layer().sceneDescriptor = LendScene(name);
        objhost::Options options;
        options.layer = true;
        std::string summary;
        ASSERT_TRUE(objhost::ShowReceivedDescriptor(session, options, &summary, &reason));
        EXPECT_NE(summary.find("maps: " + name + " (missing)"), std::string::npos) << summary;
        DisposeHandle(session.layer().sceneDescriptor);
        session.layer().sceneDescriptor = nullptr;
    }
}

// A map's name reads as the plug-in and the runtime read it: UTF-8 when it
// is well-formed, else byte for byte, where the system's code page would
// take 0x80 for the euro sign and look for another file.
TEST_F(ObjhostDescriptorTest, MapNamesReadAsThePluginReadsThem) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("objhost_map_names_" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "model.obj") << "v 0 0 0\n";
    struct Case {
        std::string bytes;
        std::wstring fileName;
    };
    const Case cases[] = {{"caf\xC3\xA9.png", L"caf\u00E9.png"}, {"r\xE9\x80.png", L"r\u00E9\u0080.png"}};
    for (const Case& c : cases) std::ofstream(folder / c.fileName) << "x";
    // Where the code page would look: it must not count once the file of
    // the byte-for-byte name is gone.
    std::ofstream(folder / L"r\u00E9\u20AC.png") << "x";

    {
        HostSession session;
        std::string reason;
        ASSERT_TRUE(session.OpenDocument((folder / "model.obj").wstring(), &reason)) << reason;
        for (const Case& c : cases) ExpectMapFoundUntilRemoved(session, c.bytes, folder / c.fileName);
    }
    std::filesystem::remove_all(folder);
}

TEST_F(ObjhostDescriptorTest, ASessionHandsOutBothServicesByNameAndVersion) {
    HostSession session;
    const void* descriptor = nullptr;
    const void* list = nullptr;
    EXPECT_EQ(session.services().Acquire(kDescriptorServiceName, kDescriptorServiceVersion, &descriptor), 0);
    EXPECT_EQ(session.services().Acquire(kListServiceName, kListServiceVersion, &list), 0);
    // Both acquires must hand out the shared tables themselves, not copies.
    EXPECT_EQ(descriptor, &DescriptorServiceTable());
    EXPECT_EQ(list, &ListServiceTable());
    const void* other = nullptr;
    EXPECT_NE(session.services().Acquire(kDescriptorServiceName, 1, &other), 0) << "version 1 is not offered";
    // A refused request leaves the pointer null.
    EXPECT_EQ(other, nullptr);
    // One release for each acquire that succeeded; the refused one is owed none.
    session.services().Release(kDescriptorServiceName, kDescriptorServiceVersion);
    session.services().Release(kListServiceName, kListServiceVersion);
}

// Opens this program as the document through scene_plugin.dll, which lends
// a descriptor of one mesh with two positions; `leak` makes the plug-in
// keep its top-level descriptor. Answers the summary objhost shows.
SessionOptions WithLayerRecord() {
    SessionOptions options;
    // The last two tests need a layer record, as it is what carries the plug-in's descriptor to
    // the host.
    options.layer = LayerMode::Record;
    return options;
}

// Uses EXPECT throughout, since a function that returns a value cannot use ASSERT.
std::string OpenThroughPlugin(HostSession& session, bool leak) {
    std::string reason;
    EXPECT_TRUE(session.LoadPlugin(BesideThisProgram(L"scene_plugin.dll"), &reason)) << reason;
    EXPECT_TRUE(session.OpenDocument(ThisProgram(), &reason)) << reason;
    using Leaks = void(HOSTCALL*)(int);
    auto setLeaks = reinterpret_cast<Leaks>(reinterpret_cast<void*>(GetProcAddress(session.module(), "ScenePluginLeaks")));
    // Returned in place of a summary, so the test that compares the text fails with the reason in
    // plain sight.
    if (setLeaks == nullptr) return "the test plug-in has no ScenePluginLeaks";
    setLeaks(leak ? 1 : 0);
    objhost::Options options;
    options.layer = true;
    std::string summary;
    // The summary has to be taken here, while the descriptor is lent; once Open returns it is too
    // late. The callback refers to locals of this function, so it serves this one open only.
    session.options().onReadContinued = [&](HostSession& open) {
        objhost::ShowReceivedDescriptor(open, options, &summary, &reason);
    };
    EXPECT_EQ(session.Open().selector, 0);
    return summary;
}

TEST(HostSessionDescriptors, AnOpenThatDisposesOfEverythingLeavesNoFault) {
    HostSession session(WithLayerRecord());
    EXPECT_EQ(OpenThroughPlugin(session, false),
              "received 1 mesh, 2 positions, 0 faces, 0 corners, 0 materials; maps: none");
    EXPECT_TRUE(session.observed().faults.empty()) << session.observed().faults.front();
    // Counts references directly, so a leak would show even if the session had not reported it.
    EXPECT_EQ(LiveReferenceCount(), 0);
}

TEST(HostSessionDescriptors, AnOpenThatLeavesAReferenceLiveIsAFault) {
    HostSession session(WithLayerRecord());
    OpenThroughPlugin(session, true);
    const std::vector<std::string>& faults = session.observed().faults;
    // Exactly one fault is expected, and the assertion also guards the access to faults[0].
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("1 descriptor or list reference(s) still live"), std::string::npos) << faults[0];
}

}  // namespace
}  // namespace standin
