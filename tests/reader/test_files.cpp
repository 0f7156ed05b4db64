/*
 * Takes an OBJ text through a real file into a loaded scene, and copies the scene's linked
 * material list into a vector so that checks can count and index it.
 */
#include "tests/reader/test_files.h"

#include <gtest/gtest.h>

#include <string>

#include "reader/obj_reader.h"

namespace fs = std::filesystem;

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
    // Static, so that the returned reference stays valid; the calling test carries on with a
    // zeroed material after the failure.
    static const Material none{};
    return none;
}
