// Reads large generated OBJ files with LoadOBJScene and, in the same run,
// with tinyobjloader, and prints for each file the median time of five
// reads, the throughput, the ratio and the peak heap of each. Then what the
// four index lists that every face owns cost on their own.
#include <tiny_obj_loader.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/heap_meter.h"
#include "reader/obj_reader.h"
#include "scene/alloc_block.h"
#include "scene/scene.h"

namespace fs = std::filesystem;

namespace {

struct GridFile {
    const char* name;
    int side;  // vertices per side of the grid
    bool quads;
    bool textured;  // with vt and vn, corners a/b/c
};

// A wavy grid, written as an exporter writes it: six decimals.
void WriteGrid(const fs::path& path, const GridFile& grid) {
    std::FILE* out = std::fopen(path.string().c_str(), "w");
    if (out == nullptr) {
        std::perror("bench file");
        std::exit(1);
    }
    const int n = grid.side;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const double h = 0.25 * std::sin(x * 0.05) * std::cos(y * 0.07);
            std::fprintf(out, "v %.6f %.6f %.6f\n", x * 0.01 - 3.0, h, y * 0.01 - 3.0);
        }
    }
    if (grid.textured) {
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) std::fprintf(out, "vt %.6f %.6f\n", x / (n - 1.0), y / (n - 1.0));
        }
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const double nx = 0.1 * std::sin(x * 0.05);
                const double nz = 0.1 * std::cos(y * 0.07);
                const double len = std::sqrt(1 + nx * nx + nz * nz);
                std::fprintf(out, "vn %.4f %.4f %.4f\n", nx / len, 1 / len, nz / len);
            }
        }
    }
    const auto corner = [&](int i) {
        if (grid.textured) std::fprintf(out, " %d/%d/%d", i, i, i);
        else std::fprintf(out, " %d", i);
    };
    for (int y = 0; y + 1 < n; ++y) {
        for (int x = 0; x + 1 < n; ++x) {
            const int a = y * n + x + 1, b = a + 1, c = a + n + 1, d = a + n;
            std::fputs("f", out);
            if (grid.quads) {
                corner(a), corner(b), corner(c), corner(d);
                std::fputs("\n", out);
            } else {
                corner(a), corner(b), corner(c);
                std::fputs("\nf", out);
                corner(a), corner(c), corner(d);
                std::fputs("\n", out);
            }
        }
    }
    std::fclose(out);
}

struct Measure {
    double medianSeconds;
    double peakMegabytes;
};

// Runs `read` five times with the clock and once more with the heap meter;
// each run answers what it must release afterwards, which is released
// outside the time taken.
Measure Run(const std::function<std::function<void()>()>& read) {
    std::vector<double> seconds;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const std::function<void()> release = read();
        const auto stop = std::chrono::steady_clock::now();
        release();
        seconds.push_back(std::chrono::duration<double>(stop - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    heap_meter::Enable(true);
    heap_meter::ResetPeak();
    const std::size_t before = heap_meter::Current();
    std::function<void()> release = read();
    const double peak = static_cast<double>(heap_meter::Peak() - before) / (1 << 20);
    release();
    release = nullptr;
    heap_meter::Enable(false);
    return {seconds[2], peak};
}

Measure ReadWithReader(const fs::path& path, int64_t& faces) {
    const std::u16string wide = path.u16string();
    return Run([&]() -> std::function<void()> {
        Scene* scene = LoadOBJScene(wide.c_str());
        if (scene == nullptr) {
            std::fprintf(stderr, "reader failed on %s\n", path.string().c_str());
            std::exit(1);
        }
        faces = scene->meshes->faceCount;
        return [scene] { FreeScene(scene); };
    });
}

Measure ReadWithTinyobjloader(const fs::path& path) {
    return Run([&]() -> std::function<void()> {
        auto attrib = std::make_shared<tinyobj::attrib_t>();
        auto shapes = std::make_shared<std::vector<tinyobj::shape_t>>();
        auto materials = std::make_shared<std::vector<tinyobj::material_t>>();
        std::string warn, err;
        // Faces stay as they are written, as the reader keeps them.
        if (!tinyobj::LoadObj(attrib.get(), shapes.get(), materials.get(), &warn, &err, path.string().c_str(),
                              nullptr, false)) {
            std::fprintf(stderr, "tinyobjloader failed on %s: %s\n", path.string().c_str(), err.c_str());
            std::exit(1);
        }
        return [attrib, shapes, materials]() mutable {
            attrib.reset();
            shapes.reset();
            materials.reset();
        };
    });
}

// Four blocks of three indices per face, made and released as the scene
// makes and releases them, without any parsing around them.
Measure IndexListsAlone(int64_t faces) {
    return Run([faces]() -> std::function<void()> {
        auto* lists = static_cast<int32_t**>(std::malloc(sizeof(int32_t*) * 4 * static_cast<std::size_t>(faces)));
        for (int64_t i = 0; i < 4 * faces; ++i) {
            lists[i] = static_cast<int32_t*>(AllocBlock(3 * sizeof(int32_t)));
            lists[i][0] = static_cast<int32_t>(i);
        }
        return [lists, faces] {
            for (int64_t i = 0; i < 4 * faces; ++i) std::free(lists[i]);
            std::free(lists);
        };
    });
}

// A temporary folder of this run's own, removed with what it holds when the
// run ends: runs at the same time never read each other's half-written
// files, and no run reads a file that an older build wrote.
class RunFolder {
public:
    RunFolder() {
        std::string pattern = (fs::temp_directory_path() / "objfmt-reader-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("bench folder");
            std::exit(1);
        }
        path = pattern;
    }
    ~RunFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    fs::path path;
};

}  // namespace

int main() {
    // Static, so that the folder goes also when a failed read ends the run early.
    static const RunFolder run;
    const fs::path& folder = run.path;
    const GridFile grids[] = {
        {"tri-v-vt-vn-1M", 708, false, true},
        {"quad-v-vt-vn-1M", 1001, true, true},
        {"tri-v-1M", 708, false, false},
        {"tri-v-vt-vn-4M", 1415, false, true},
    };
    std::printf("%-16s %8s %9s %8s %9s %9s %8s %9s %9s\n", "file", "MB", "faces", "ms", "MB/s", "tinyobj", "MB/s",
                "ratio", "heap MB");
    double lowest = 1e300;
    double firstReaderMs = 0;
    int64_t firstFaces = 0;
    for (const GridFile& grid : grids) {
        const fs::path path = folder / (std::string(grid.name) + ".obj");
        WriteGrid(path, grid);
        const double megabytes = static_cast<double>(fs::file_size(path)) / 1e6;
        int64_t faces = 0;
        const Measure ours = ReadWithReader(path, faces);
        const Measure theirs = ReadWithTinyobjloader(path);
        const double ratio = theirs.medianSeconds / ours.medianSeconds;
        lowest = std::min(lowest, ratio);
        if (firstFaces == 0) firstFaces = faces, firstReaderMs = ours.medianSeconds * 1e3;
        std::printf("%-16s %8.1f %9lld %8.1f %9.0f %9.1f %8.0f %9.2f %4.0f/%-4.0f\n", grid.name, megabytes,
                    static_cast<long long>(faces), ours.medianSeconds * 1e3, megabytes / ours.medianSeconds,
                    theirs.medianSeconds * 1e3, megabytes / theirs.medianSeconds, ratio, ours.peakMegabytes,
                    theirs.peakMegabytes);
    }
    std::printf("(ms: median of 5 reads; heap MB: peak of the reader / of tinyobjloader)\n");
    const Measure lists = IndexListsAlone(firstFaces);
    std::printf("four index lists per face, alone: %lld faces, %.1f ms (%.0f%% of the reader's %.1f ms), %.0f MB heap\n",
                static_cast<long long>(firstFaces), lists.medianSeconds * 1e3,
                100 * lists.medianSeconds * 1e3 / firstReaderMs, firstReaderMs, lists.peakMegabytes);
    std::printf("reader: %.2f times tinyobjloader (lowest over the files)\n", lowest);
    return 0;
}
