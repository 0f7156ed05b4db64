// The render benchmark: generated meshes drawn through the runtime as the
// plug-in drives it, and by Mesa's llvmpipe on the same work with as many
// samples a pixel as the runtime takes (or the most llvmpipe offers), with one thread and with one per
// core, at once and in 16 bands, plain and (in some cases) mapped and
// translucent. Prints a table of median frame times and triangles per
// second, and last the highest ratio of the runtime's time to llvmpipe's.
//
// Each llvmpipe configuration runs in a child process of this executable
// (LP_NUM_THREADS is read once per process).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <utility>

#include "bench/bench_meshes.h"
#include "bench/llvmpipe_render.h"
#include "bench/runtime_drive.h"
#include "platform/runtime/core/setup/frame_bins.h"
#include "platform/runtime/instance/software_instance.h"
#include "scene/scene.h"

namespace {

struct RenderCase {
    int64_t triangles;
    int width;
    int height;
    int bands;
    BenchLook look;
};

constexpr BenchLook kPlain = BenchLook::plain, kMapped = BenchLook::mappedTranslucent;
constexpr RenderCase kCases[] = {
    {100'000, 1024, 1024, 1, kPlain},    {100'000, 1024, 1024, 16, kPlain},  {1'000'000, 1024, 1024, 1, kPlain},
    {1'000'000, 1024, 1024, 16, kPlain}, {4'000'000, 1024, 1024, 1, kPlain}, {4'000'000, 1024, 1024, 16, kPlain},
    {1'000'000, 4096, 4096, 1, kPlain},  {1'000'000, 4096, 4096, 16, kPlain}, {100'000, 1024, 1024, 1, kMapped},
    {1'000'000, 1024, 1024, 1, kMapped}, {1'000'000, 1024, 1024, 16, kMapped},
};

struct Work {
    BenchMesh mesh;
    BenchCamera camera;
    Scene* scene;
};

struct SceneFree {
    void operator()(Work* w) const {
        FreeScene(w->scene);
        delete w;
    }
};

// The picture must be there and roughly in the middle, or the time means
// nothing.
bool Plausible(const std::vector<uint8_t>& image, int width, int height) {
    const PictureSpread spread = SpreadOf(image, width, height);
    return spread.coverage > 0.05 && std::abs(spread.centreX - 0.5) < 0.1 && std::abs(spread.centreY - 0.5) < 0.1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], kLlvmpipeChildFlag) == 0) return LlvmpipeChildMain(argc - 2, argv + 2);
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    std::map<std::pair<int64_t, BenchLook>, std::unique_ptr<Work, SceneFree>> works;
    std::printf("the runtime at %d samples a pixel, llvmpipe at the samples shown\n", rt3d::kSamples);
    std::printf("%10s %11s %5s %7s %7s %11s %12s %10s %7s %11s %11s\n", "triangles", "image", "bands", "look",
                "threads", "runtime ms", "llvmpipe ms", "lp samples", "ratio", "rt Mtri/s", "lp Mtri/s");
    int theirSamples = rt3d::kSamples;
    double worst = 0;
    int failures = 0;
    for (const RenderCase& c : kCases) {
        auto& work = works[{c.triangles, c.look}];
        const char* look = c.look == kMapped ? "mapped" : "plain";
        if (work == nullptr) {
            work.reset(new Work{MakeBenchMesh(c.triangles), {}, nullptr});
            work->camera = FramingCamera(work->mesh);
            work->scene = MakeBenchScene(work->mesh, c.look);
            if (work->scene == nullptr) {
                std::fprintf(stderr, "render: no memory for the %lld-triangle scene\n", static_cast<long long>(c.triangles));
                return 1;
            }
        }
        const int64_t triangles = work->mesh.TriangleCount();
        for (const int threads : {1, cores}) {
            char image[16];
            std::snprintf(image, sizeof image, "%dx%d", c.width, c.height);
            auto runtime = DrivenRuntime::Open(work->scene, work->camera, c.width, c.height, threads);
            const double ours = runtime != nullptr ? runtime->MedianFrameMilliseconds(c.bands) : -1.0;
            const bool drawn = runtime != nullptr && Plausible(runtime->Image(), c.width, c.height);
            if (runtime != nullptr && c.bands == 1 && threads == cores) {
                const auto& instance = static_cast<const rt3d::SoftwareInstance&>(runtime->Instance());
                std::fprintf(stderr, "render: %lld triangles: scene preparation %.0f ms, runtime data %.1f bytes per triangle\n",
                             static_cast<long long>(triangles), runtime->ReadMilliseconds(),
                             static_cast<double>(instance.DataBytes()) / static_cast<double>(triangles));
            }
            runtime.reset();
            // llvmpipe may offer fewer samples a pixel than the runtime takes:
            // it is then timed at the most it draws (found once, halving the
            // count), which leaves it the lighter work.
            double theirs = LaunchLlvmpipe(c.triangles, c.width, c.height, c.bands, theirSamples, c.look, threads);
            while (theirs < 0 && theirSamples > 1) {
                theirSamples /= 2;
                theirs = LaunchLlvmpipe(c.triangles, c.width, c.height, c.bands, theirSamples, c.look, threads);
            }
            if (ours < 0 || !drawn || theirs < 0) {
                std::printf("%10lld %11s %5d %7s %7d %11s\n", static_cast<long long>(triangles), image, c.bands, look,
                            threads, ours < 0 || !drawn ? "failed" : "llvmpipe failed");
                ++failures;
                continue;
            }
            const double ratio = ours / theirs;
            worst = std::max(worst, ratio);
            std::printf("%10lld %11s %5d %7s %7d %11.1f %12.1f %10d %7.2f %11.2f %11.2f\n",
                        static_cast<long long>(triangles), image, c.bands, look, threads, ours, theirs, theirSamples,
                        ratio, triangles / ours / 1e3, triangles / theirs / 1e3);
            std::fflush(stdout);
        }
    }
    std::printf("render: %.2f times llvmpipe's time (highest over the cases)\n", worst);
    return failures == 0 ? 0 : 1;
}
