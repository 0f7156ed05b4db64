// How the time of a read grows with the number of materials: for files of
// 4,000, 16,000 and 65,535 materials (each defined by "newmtl" in a library,
// with a colour and a dissolve as exporters write them, and selected by
// "usemtl" before a face of its own), the median of five
// reads with LoadOBJScene, and beside it the same names found and added by
// walking the material list, as the reader did before its table of names
// (up to 16,000: the walk of 65,535 takes minutes). A cost that does not
// grow with the list shows as a time per material that stays flat.
//   material_lookup_bench                  the table
//   material_lookup_bench --write N FILE   writes the file of N materials
//                                          (its library beside it) for a
//                                          whole open, as scripts/open runs it
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "reader/obj_reader.h"
#include "reader/scene_building.h"
#include "scene/alloc_block.h"
#include "scene/scene.h"

namespace fs = std::filesystem;

namespace {

std::string Name(int i) { return "material_" + std::to_string(i); }

// FILE and, beside it, FILE's stem with ".mtl".
void WriteFiles(const fs::path& obj, int materials) {
    const fs::path library = fs::path(obj).replace_extension(".mtl");
    std::FILE* mtl = std::fopen(library.string().c_str(), "w");
    std::FILE* out = std::fopen(obj.string().c_str(), "w");
    if (mtl == nullptr || out == nullptr) {
        std::perror("material_lookup_bench");
        std::exit(1);
    }
    for (int i = 0; i < materials; ++i) {
        std::fprintf(mtl, "newmtl %s\nKd %.3f %.3f %.3f\nd 1\n", Name(i).c_str(), (i % 7) / 6.0, (i % 11) / 10.0,
                     (i % 13) / 12.0);
    }
    std::fprintf(out, "mtllib %s\n", library.filename().string().c_str());
    // A square of triangles, one material each, so that the picture shows
    // every material's colour.
    int side = 1;
    while (side * side < materials) ++side;
    for (int i = 0; i < materials; ++i) {
        const int x = i % side;
        const int y = i / side;
        std::fprintf(out, "v %d %d 0\nv %d %d 0\nv %d %d 0\n", x, y, x + 1, y, x, y + 1);
    }
    for (int i = 0; i < materials; ++i) {
        std::fprintf(out, "usemtl %s\nf %d %d %d\n", Name(i).c_str(), 3 * i + 1, 3 * i + 2, 3 * i + 3);
    }
    std::fclose(mtl);
    std::fclose(out);
}

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

double MedianRead(const fs::path& path, int materials) {
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        Scene* scene = LoadOBJScene(path.u16string().c_str());
        times.push_back(Milliseconds(start));
        int count = 0;
        for (const Material* m = scene == nullptr ? nullptr : scene->materials; m != nullptr; m = m->next) ++count;
        if (count != materials + 1) {
            std::fprintf(stderr, "material_lookup_bench: %d materials read, %d written\n", count, materials + 1);
            std::exit(1);
        }
        FreeScene(scene);
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

// What "newmtl" and then "usemtl" do for each name, by the list walk alone.
double ListWalk(int materials) {
    auto* scene = InitScene(static_cast<Scene*>(AllocZeroed(sizeof(Scene))));
    const auto start = std::chrono::steady_clock::now();
    int32_t sum = 0;
    for (int i = 0; i < materials; ++i) FindOrAddMaterial(*scene, Name(i).c_str());
    for (int i = 0; i < materials; ++i) {
        FindOrAddMaterial(*scene, Name(i).c_str());
        sum += MaterialIndex(*scene, Name(i).c_str());
    }
    const double ms = Milliseconds(start);
    FreeScene(scene);
    if (sum != materials * (materials - 1) / 2) std::exit(1);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--write" && std::atoi(argv[2]) > 0) {
        WriteFiles(argv[3], std::atoi(argv[2]));
        return 0;
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: material_lookup_bench [--write N FILE]\n");
        return 2;
    }
    const fs::path folder = fs::temp_directory_path() / ("material_lookup_bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::printf("%10s %10s %12s %14s %16s\n", "materials", "file KB", "read ms", "us/material", "list walk ms");
    for (const int materials : {4000, 16000, 65535}) {
        const fs::path path = folder / ("materials-" + std::to_string(materials) + ".obj");
        WriteFiles(path, materials);
        const double read = MedianRead(path, materials);
        const auto kb = static_cast<double>(fs::file_size(path) + fs::file_size(fs::path(path).replace_extension(".mtl"))) / 1024.0;
        std::printf("%10d %10.0f %12.1f %14.2f", materials, kb, read, 1000.0 * read / materials);
        if (materials <= 16000) std::printf(" %16.1f\n", ListWalk(materials));
        else std::printf(" %16s\n", "-");
    }
    fs::remove_all(folder);
    return 0;
}
