// Names in a file that the system opens as something other than a file on
// disk: a device (the console, the null device, a serial port), a pipe or a
// folder. The reader opens none of them, answers at once, and reads the
// model as if the library were missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "reader/file_paths.h"
#include "tests/reader/test_files.h"

namespace {

// Names that are no file on disk, as an MTL or OBJ file would write them.
std::vector<std::string> NonFiles(const TempFolder& folder) {
    std::filesystem::create_directory(folder.root() / "mats");
#ifdef _WIN32
    return {"CON",     "NUL",       "COM1",      "aux.mtl",        "con.mtl",       "lpt1.mtl",
            "CONOUT$", "Com9 .mtl", "\\\\.\\NUL", "\\\\.\\PIPE\\x", "Z:\\dev\\null", "mats"};
#else
    const std::filesystem::path fifo = folder.root() / "fifo.mtl";
    EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    return {"/dev/null", "/dev/zero", "fifo.mtl", "mats"};
#endif
}

// Runs `body` on a thread of its own and fails the test when it has not
// ended within ten seconds (traces of the caller do not reach that thread,
// so `body` names its case in its own messages); a thread that is stuck in a read is left behind
// rather than hanging the whole run, so `body` holds copies, not references.
template <class Body>
void WithinTenSeconds(Body body) {
    std::packaged_task<void()> task(body);
    std::future<void> done = task.get_future();
    std::thread(std::move(task)).detach();
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "still waiting after ten seconds";
        return;
    }
    done.get();
}

std::u16string InFolder(const TempFolder& folder, const std::string& name) {
    const bool absolute = name.rfind("\\\\", 0) == 0 || name.rfind("/", 0) == 0 || name.rfind("Z:", 0) == 0;
    const std::filesystem::path path = absolute ? std::filesystem::path(name) : folder.root() / name;
    return path.u16string();
}

TEST(HostileNames, OnlyRegularFilesOpen) {
    const TempFolder folder;
    for (const std::string& name : NonFiles(folder)) {
        SCOPED_TRACE(name);
        WithinTenSeconds([name, path = InFolder(folder, name)] {
            std::FILE* stream = OpenTextFile(path.c_str());
            EXPECT_EQ(stream, nullptr) << name;
            if (stream != nullptr) std::fclose(stream);
        });
    }
    // Names that only begin like a device's are files like any other.
    for (const char* name : {"plain.mtl", "com10.mtl", "nul2.mtl", "console.mtl", "lpt.mtl"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = folder.Write(name, "newmtl a\n");
        std::FILE* stream = OpenTextFile(file.u16string().c_str());
        ASSERT_NE(stream, nullptr);
        char line[16] = {};
        EXPECT_NE(std::fgets(line, sizeof line, stream), nullptr);
        EXPECT_STREQ(line, "newmtl a\n");
        std::fclose(stream);
    }
}

// A library named as a device, a pipe or a folder is skipped like a missing
// one: the model loads with its faces and the default material alone.
TEST(HostileNames, ALibraryThatIsNoFileIsSkipped) {
    const TempFolder folder;
    for (const std::string& name : NonFiles(folder)) {
        SCOPED_TRACE(name);
        const std::filesystem::path model =
            folder.Write("model.obj", "mtllib " + name + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        WithinTenSeconds([name, model] {
            const ScenePtr scene = Load(model);
            ASSERT_NE(scene, nullptr) << name;
            EXPECT_EQ(OnlyMesh(*scene).faceCount, 1) << name;
            const std::vector<const Material*> materials = Materials(*scene);
            ASSERT_EQ(materials.size(), 1u) << name;
            EXPECT_STREQ(materials[0]->name, "__GX_K7_3D_Default") << name;
        });
    }
}

// The model itself named as a device or a folder is no model.
TEST(HostileNames, AModelThatIsNoFileIsNotRead) {
    const TempFolder folder;
    for (const std::string& name : NonFiles(folder)) {
        SCOPED_TRACE(name);
        WithinTenSeconds([name, path = InFolder(folder, name)] { EXPECT_EQ(Load(path), nullptr) << name; });
    }
}

}  // namespace
