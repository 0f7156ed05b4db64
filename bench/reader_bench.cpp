// Reads large generated OBJ files with LoadOBJScene, on one thread and on
// all, and in the same run with tinyobjloader, and prints for each file the
// median time of five reads, the throughput, the ratios and the peak
// resident memory of each. Every read runs in a process of its own, as the first open in a
// host does: no earlier scene's release is counted in it, and the reader's
// workers are started inside the time taken. Then what the four index
// lists that every face owns cost on their own, also in processes of
// their own.
#include <tiny_obj_loader.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reader/obj_reader.h"
#include "reader/reader_threads.h"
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

// What one read in a process of its own gave.
struct Read {
    double seconds = 0;
    double peakMegabytes = 0;  // most resident memory above that before the read
    int64_t faces = 0;
};

enum class Reader { oneThread, allThreads, tinyobjloader };
constexpr const char* kReaderNames[] = {"one", "all", "tinyobj"};

// The read itself, in the child process: answers what must be released
// afterwards, outside the time taken.
std::function<void()> ReadOnce(Reader reader, const fs::path& path, int64_t& faces) {
    if (reader == Reader::tinyobjloader) {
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
        faces = 0;
        for (const tinyobj::shape_t& shape : *shapes) faces += static_cast<int64_t>(shape.mesh.num_face_vertices.size());
        return [attrib, shapes, materials]() mutable {
            attrib.reset();
            shapes.reset();
            materials.reset();
        };
    }
    OBJReadSettings settings;
    settings.threads = reader == Reader::oneThread ? 1 : 0;
    const std::u16string wide = path.u16string();
    Scene* scene = LoadOBJScene(wide.c_str(), settings);
    if (scene == nullptr) {
        std::fprintf(stderr, "reader failed on %s\n", path.string().c_str());
        std::exit(1);
    }
    faces = scene->meshes->faceCount;
    return [scene] { FreeScene(scene); };
}

// A size in /proc/self/status ("VmRSS", "VmHWM"), in MiB: the process's
// resident memory, counted alike whichever heap holds it.
double StatusMegabytes(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    double kilobytes = 0;
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, field, std::strlen(field)) == 0 && line[std::strlen(field)] == ':') {
            kilobytes = std::strtod(line + std::strlen(field) + 1, nullptr);
        }
    }
    if (status != nullptr) std::fclose(status);
    return kilobytes / 1024;
}

// The child: one read, printed as "seconds peak-MB faces".
int ChildRead(const char* which, const char* path) {
    Reader reader = Reader::oneThread;
    for (int i = 0; i < 3; ++i) {
        if (std::strcmp(which, kReaderNames[i]) == 0) reader = static_cast<Reader>(i);
    }
    int64_t faces = 0;
    const double before = StatusMegabytes("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    std::function<void()> release = ReadOnce(reader, path, faces);
    const auto stop = std::chrono::steady_clock::now();
    const double peak = StatusMegabytes("VmHWM") - before;
    release();
    std::printf("%.9f %.3f %lld\n", std::chrono::duration<double>(stop - start).count(), peak,
                static_cast<long long>(faces));
    return 0;
}

// What a child process prints on its one line: `count` numbers. A child
// that fails, or prints less, ends the run with `what` failed.
std::vector<double> ChildFigures(const std::string& command, std::size_t count, const std::string& what) {
    std::vector<double> figures(count);
    std::FILE* child = popen(command.c_str(), "r");
    bool read = child != nullptr;
    for (double& figure : figures) read = read && std::fscanf(child, "%lf", &figure) == 1;
    if (child == nullptr || pclose(child) != 0 || !read) {
        std::fprintf(stderr, "%s failed\n", what.c_str());
        std::exit(1);
    }
    return figures;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Read RunChild(const fs::path& self, Reader reader, const fs::path& path) {
    const std::string name = kReaderNames[static_cast<int>(reader)];
    const std::string command = "'" + self.string() + "' --read " + name + " '" + path.string() + "'";
    const std::vector<double> figures = ChildFigures(command, 3, "the read of " + path.string() + " by " + name);
    return {figures[0], figures[1], static_cast<int64_t>(figures[2])};
}

// The medians of five reads' times and peaks.
Read Measure(const fs::path& self, Reader reader, const fs::path& path) {
    std::vector<double> seconds;
    std::vector<double> peaks;
    Read read;
    for (int i = 0; i < 5; ++i) {
        read = RunChild(self, reader, path);
        seconds.push_back(read.seconds);
        peaks.push_back(read.peakMegabytes);
    }
    read.seconds = Median(seconds);
    read.peakMegabytes = Median(peaks);
    return read;
}

// The median of five runs of the index lists' timing program, each in a
// process of its own, for `faces` faces: milliseconds.
double IndexListsAlone(const fs::path& self, int64_t faces) {
    const std::string command = "'" + (self.parent_path() / "index_lists_timing").string() + "' " + std::to_string(faces);
    std::vector<double> milliseconds;
    for (int i = 0; i < 5; ++i) milliseconds.push_back(ChildFigures(command, 1, "the index lists' timing")[0]);
    return Median(milliseconds);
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

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--read") == 0) {
        return ChildRead(argv[2], argv[3]);
    }
    const GridFile grids[] = {
        {"tri-v-vt-vn-1M", 708, false, true},
        {"quad-v-vt-vn-1M", 1001, true, true},
        {"tri-v-1M", 708, false, false},
        {"tri-v-vt-vn-4M", 1415, false, true},
    };
    // One of the files alone, for the benchmarks that open it elsewhere.
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
        for (const GridFile& grid : grids) {
            if (std::strcmp(argv[2], grid.name) == 0) {
                WriteGrid(argv[3], grid);
                return 0;
            }
        }
        std::fprintf(stderr, "no benchmark file is named %s\n", argv[2]);
        return 2;
    }
    const fs::path self = fs::read_symlink("/proc/self/exe");
    // Static, so that the folder goes also when a failed read ends the run early.
    static const RunFolder run;
    const fs::path& folder = run.path;
    std::printf("reader threads: %d (OBJFMT_READER_THREADS limits them)\n", ReaderThreads());
    std::printf("%-16s %7s %9s %8s %8s %9s %7s %7s %7s %14s\n", "file", "MB", "faces", "1 thr ms", "all ms",
                "tinyobj ms", "ratio 1", "all", "MB/s", "peak MB 1/all/t");
    double lowestOne = 1e300;
    double lowestAll = 1e300;
    double firstReaderMs = 0;
    int64_t firstFaces = 0;
    for (const GridFile& grid : grids) {
        const fs::path path = folder / (std::string(grid.name) + ".obj");
        WriteGrid(path, grid);
        const double megabytes = static_cast<double>(fs::file_size(path)) / 1e6;
        const Read one = Measure(self, Reader::oneThread, path);
        const Read all = Measure(self, Reader::allThreads, path);
        const Read theirs = Measure(self, Reader::tinyobjloader, path);
        if (one.faces != theirs.faces || all.faces != one.faces) {
            std::fprintf(stderr, "%s: the readers disagree on the faces\n", grid.name);
            return 1;
        }
        const double ratioOne = theirs.seconds / one.seconds;
        const double ratioAll = theirs.seconds / all.seconds;
        lowestOne = std::min(lowestOne, ratioOne);
        lowestAll = std::min(lowestAll, ratioAll);
        if (firstFaces == 0) firstFaces = one.faces, firstReaderMs = one.seconds * 1e3;
        std::printf("%-16s %7.1f %9lld %8.1f %8.1f %9.1f %7.2f %7.2f %7.0f %4.0f/%4.0f/%4.0f\n", grid.name, megabytes,
                    static_cast<long long>(one.faces), one.seconds * 1e3, all.seconds * 1e3, theirs.seconds * 1e3,
                    ratioOne, ratioAll, megabytes / all.seconds, one.peakMegabytes, all.peakMegabytes,
                    theirs.peakMegabytes);
    }
    std::printf("(ms and peak MB: median of 5 reads, each in a process of its own; MB/s: all threads; peak MB:\n"
                " resident memory above that before the read, on one thread / on all / of tinyobjloader)\n");
    const double lists = IndexListsAlone(self, firstFaces);
    std::printf("four index lists per face, alone: %lld faces, %.1f ms (%.0f%% of the reader's %.1f ms on one thread;\n"
                " median of 5, each in a process of its own)\n",
                static_cast<long long>(firstFaces), lists, 100 * lists / firstReaderMs, firstReaderMs);
    std::printf("reader: %.2f times tinyobjloader (lowest over the files)\n", lowestOne);
    std::printf("reader, all threads: %.2f times tinyobjloader (lowest over the files)\n", lowestAll);
    return 0;
}
