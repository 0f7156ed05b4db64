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

struct SceneRelease {
    void operator()(Scene* scene) const { FreeScene(scene); }
};
using ScenePtr = std::unique_ptr<Scene, SceneRelease>;

// A folder of its own under the system's temporary folder, removed with
// everything in it at the end.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    // Writes the bytes as they stand (no line-end translation); answers the
    // file's path. Folders in `name` are made.
    std::filesystem::path Write(const std::string& name, std::string_view bytes) const;
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

ScenePtr Load(const std::filesystem::path& path);

// Writes model.obj with `obj`, and each (name, text) of `files` beside it,
// into a fresh folder and loads model.obj.
ScenePtr LoadText(std::string_view obj, const std::vector<std::pair<std::string, std::string>>& files = {});

const Mesh& OnlyMesh(const Scene& scene);
std::vector<const Material*> Materials(const Scene& scene);
// The material of that name; fails the test when there is none.
const Material& MaterialNamed(const Scene& scene, std::string_view name);
