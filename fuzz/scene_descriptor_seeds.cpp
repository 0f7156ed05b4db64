// Writes the handles of the tests' scenes into a folder, one file each, as
// seeds for scene_descriptor_fuzz. Usage: scene_descriptor_seeds <folder>
#include <cstdio>
#include <filesystem>
#include <string>

#include "descriptor/descriptor_writer.h"
#include "platform/host/descriptors/descriptor_host.h"
#include "platform/host/stores/handles.h"
#include "scene/scene_lists.h"
#include "tests/common/test_scenes.h"

namespace {

bool WriteSeed(const std::string& path, const Scene* scene) {
    HostHandle handle = nullptr;
    // Zero is the writer's failure answer, the reverse of a status code, so there is no handle to
    // dispose of here.
    if (WriteSceneDescriptor(&standin::DescriptorServiceTable(), &standin::ListServiceTable(), scene, &handle) == 0) {
        return false;
    }
    const auto held = reinterpret_cast<HostHandle>(handle);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const auto size = static_cast<std::size_t>(standin::HandleSize(held));
    // A file that did not open skips the write but not the disposal below, so the handle is
    // released on either outcome.
    const bool written = file != nullptr && std::fwrite(*held, 1, size, file) == size;
    if (file != nullptr) std::fclose(file);
    standin::DisposeHandle(held);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: scene_descriptor_seeds <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code error;
    // The error is not examined: a folder that could not be made shows up when WriteSeed fails to
    // open its file.
    std::filesystem::create_directories(folder, error);
    const OwnedScene rich(RichScene());
    const OwnedScene empty(NewScene());
    const OwnedScene fromFile(NewScene());
    AppendToList(&fromFile->meshes, ReaderMesh());
    AppendToList(&fromFile->materials, ReaderMaterial());
    const OwnedScene mesh(NewScene());
    AppendToList(&mesh->meshes, RichMesh(1, {3, 4, 0}));
    // The first failure stops the chain, and files already written stay in the folder.
    const bool written = WriteSeed(folder + "/rich", rich.get()) && WriteSeed(folder + "/empty", empty.get()) &&
                         WriteSeed(folder + "/empty-file", fromFile.get()) && WriteSeed(folder + "/mesh", mesh.get());
    if (!written) std::fprintf(stderr, "scene_descriptor_seeds: cannot write the seeds into %s\n", folder.c_str());
    return written ? 0 : 1;
}
