// Renders generated meshes with llvmpipe, case by case, with one thread and
// with one per core, and prints a table of median frame times and triangles
// per second. Each llvmpipe configuration runs in a child process of this
// executable (LP_NUM_THREADS is read once per process).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

#include "bench/bench_meshes.h"
#include "bench/llvmpipe_render.h"

namespace {

struct RenderCase {
    int64_t triangles;
    int width;
    int height;
    int bands;
};

constexpr RenderCase kCases[] = {
    {100'000, 1024, 1024, 1},    {100'000, 1024, 1024, 16},  {1'000'000, 1024, 1024, 1},
    {1'000'000, 1024, 1024, 16}, {4'000'000, 1024, 1024, 1}, {4'000'000, 1024, 1024, 16},
    {1'000'000, 4096, 4096, 1},  {1'000'000, 4096, 4096, 16},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], kLlvmpipeChildFlag) == 0) return LlvmpipeChildMain(argc - 2, argv + 2);
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::printf("%10s %11s %5s %7s %12s %10s\n", "triangles", "image", "bands", "threads", "llvmpipe ms", "Mtri/s");
    int failures = 0;
    for (const RenderCase& c : kCases) {
        const int64_t triangles = BenchMeshTriangles(c.triangles);
        for (const int threads : {1, cores}) {
            const double milliseconds = LaunchLlvmpipe(c.triangles, c.width, c.height, c.bands, threads);
            char image[16];
            std::snprintf(image, sizeof image, "%dx%d", c.width, c.height);
            if (milliseconds < 0.0) {
                std::printf("%10lld %11s %5d %7d %12s\n", static_cast<long long>(triangles), image, c.bands, threads,
                            "failed");
                ++failures;
                continue;
            }
            std::printf("%10lld %11s %5d %7d %12.1f %10.2f\n", static_cast<long long>(triangles), image, c.bands,
                        threads, milliseconds, triangles / milliseconds / 1e3);
            std::fflush(stdout);
        }
    }
    return failures == 0 ? 0 : 1;
}
