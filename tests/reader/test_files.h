// Files for reader tests: a fresh folder per test, scenes that release
// themselves, and the lookups that most checks need.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scene/scene.h"
#include "tests/files/temp_folder.h"

struct SceneRelease {
    void operator()(Scene* scene) const { FreeScene(scene); }
};
using ScenePtr = std::unique_ptr<Scene, SceneRelease>;

ScenePtr Load(const std::filesystem::path& path);

// Writes model.obj with `obj`, and each (name, text) of `files` beside it,
// into a fresh folder and loads model.obj.
ScenePtr LoadText(std::string_view obj, const std::vector<std::pair<std::string, std::string>>& files = {});

const Mesh& OnlyMesh(const Scene& scene);
std::vector<const Material*> Materials(const Scene& scene);
// The material of that name; fails the test when there is none.
const Material& MaterialNamed(const Scene& scene, std::string_view name);
