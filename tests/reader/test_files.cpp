/*
 * Puts test files on disk, loads them through the reader and answers questions about the scene.
 * LoadText's folder is gone by the time its scene is returned, so a test sees just what was loaded
 * into memory. The mesh and material lookups hand out references and pointers into the scene,
 * which must outlive them.
 */
#include "tests/reader/test_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>

#include "reader/obj_reader.h"

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    static std::atomic<int> serial{0};
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The serial number keeps folders of one process apart and the clock those of separate runs.
    // Outside a running test there is no test name to use.
    const std::string name = std::string("objfmt-reader-") + (test != nullptr ? test->name() : "run") + "-" +
                             std::to_string(serial++) + "-" +
                             std::to_string(fs::file_time_type::clock::now().time_since_epoch().count());
    root_ = fs::temp_directory_path() / name;
    fs::create_directories(root_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // With an error code remove_all reports a failure there instead of throwing, which a
    // destructor must not do.
    fs::remove_all(root_, ignored);
}

fs::path TempFolder::Write(const std::string& name, std::string_view bytes) const {
    const fs::path path = root_ / fs::u8path(name);
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

ScenePtr Load(const fs::path& path) { return ScenePtr(LoadOBJScene(path.u16string().c_str())); }

ScenePtr LoadText(std::string_view obj, const std::vector<std::pair<std::string, std::string>>& files) {
    const TempFolder folder;
    for (const auto& [name, text] : files) folder.Write(name, text);
    return Load(folder.Write("model.obj", obj));
}

const Mesh& OnlyMesh(const Scene& scene) {
    EXPECT_NE(scene.meshes, nullptr);
    EXPECT_EQ(scene.meshes->next, nullptr);
    return *scene.meshes;
}

std::vector<const Material*> Materials(const Scene& scene) {
    std::vector<const Material*> all;
    for (const Material* m = scene.materials; m != nullptr; m = m->next) all.push_back(m);
    return all;
}

const Material& MaterialNamed(const Scene& scene, std::string_view name) {
    for (const Material* m : Materials(scene)) {
        if (name == m->name) return *m;
    }
    ADD_FAILURE() << "no material " << name;
    // Static, so that the reference stays valid after the return.
    static const Material none{};
    return none;
}
