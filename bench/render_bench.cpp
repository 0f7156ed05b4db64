// The render benchmark: generated meshes drawn through the runtime as the
// plug-in drives it, and by Mesa's llvmpipe on the same work, with one
// thread and with one per core, at once and in 16 bands, plain and (in
// some cases) mapped and translucent.
//
// llvmpipe draws at most 4 samples a pixel here (its off-screen context
// takes no frame buffer of 8), and the runtime ships 8. So each case is
// timed like for like, a build of the runtime at 4 samples against
// llvmpipe at 4, the figure the runtime is held to; and beside it this
// build, at the runtime's default, against the same llvmpipe time. The
// 4-sample build is this program built with RT3D_SAMPLES=4, named on the
// command line:
//   render_bench RENDER_BENCH_AT_4_SAMPLES
// The runtime filters maps anisotropically, with up to
// rt3d::kMaxAnisotropicTaps trilinear taps along a footprint's long axis.
// In the mapped cases llvmpipe is asked for the same, a maximum anisotropy
// of that many, the figure the goal holds; how it filters then is its own
// (a weighted average over the footprint's texels, which takes it longer
// than its trilinear filtering), so its plain trilinear time and the
// comparison with it stand beside.
// Prints a table of median frame times and triangles per second, and last
// the highest ratio of each comparison over the cases, like for like last.
//
// llvmpipe and the other build run each case in a child process
// (llvmpipe reads LP_NUM_THREADS once a process).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "bench/bench_meshes.h"
#include "bench/llvmpipe_render.h"
#include "bench/render_bench_child.h"
#include "bench/runtime_drive.h"
#include "platform/runtime/core/setup/frame_bins.h"
#include "platform/runtime/core/texture/texture_sampling.h"
#include "platform/runtime/instance/software_instance.h"
#include "scene/scene.h"

namespace {

// The samples a pixel both sides draw in the comparison the goal holds.
constexpr int kComparedSamples = 4;
constexpr char kRuntimeChildFlag[] = "--runtime";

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
using OwnedWork = std::unique_ptr<Work, SceneFree>;

// Null, with the reason on stderr, when the scene finds no memory.
OwnedWork MakeWork(int64_t triangles, BenchLook look) {
    OwnedWork work(new Work{MakeBenchMesh(triangles), {}, nullptr});
    work->camera = FramingCamera(work->mesh);
    work->scene = MakeBenchScene(work->mesh, look);
    if (work->scene != nullptr) return work;
    std::fprintf(stderr, "render: no memory for the %lld-triangle scene\n", static_cast<long long>(triangles));
    return nullptr;
}

// The picture must be there and roughly in the middle, or the time means
// nothing.
bool Plausible(const std::vector<uint8_t>& image, int width, int height) {
    const PictureSpread spread = SpreadOf(image, width, height);
    return spread.coverage > 0.05 && std::abs(spread.centreX - 0.5) < 0.1 && std::abs(spread.centreY - 0.5) < 0.1;
}

// The runtime's median frame milliseconds for the case on `threads`
// threads, or a negative value when it took no scene or drew no plausible
// picture; with `report`, the scene's preparation and the runtime's data
// go to stderr.
double TimeRuntime(const Work& work, const RenderCase& c, int threads, bool report) {
    auto runtime = DrivenRuntime::Open(work.scene, work.camera, c.width, c.height, threads);
    if (runtime == nullptr) return -1.0;
    const double milliseconds = runtime->MedianFrameMilliseconds(c.bands);
    if (!Plausible(runtime->Image(), c.width, c.height)) return -1.0;
    if (report) {
        const int64_t triangles = work.mesh.TriangleCount();
        const auto& instance = static_cast<const rt3d::SoftwareInstance&>(runtime->Instance());
        std::fprintf(stderr, "render: %lld triangles: scene preparation %.0f ms, runtime data %.1f bytes per triangle\n",
                     static_cast<long long>(triangles), runtime->ReadMilliseconds(),
                     static_cast<double>(instance.DataBytes()) / static_cast<double>(triangles));
    }
    return milliseconds;
}

// The child mode of the other build: times one case and prints its
// milliseconds and the samples a pixel it draws.
int RuntimeChildMain(int argc, char** argv) {
    ChildCase c{};
    if (!ReadChildCase(argc, argv, kRuntimeChildFlag, "THREADS", 1024, c)) return 1;
    const OwnedWork work = MakeWork(c.triangles, c.look);
    if (work == nullptr) return 1;
    const double milliseconds = TimeRuntime(*work, {c.triangles, c.width, c.height, c.bands, c.look}, c.count, false);
    if (milliseconds < 0) {
        std::fprintf(stderr, "render: the runtime at %d samples drew no picture\n", rt3d::kSamples);
        return 1;
    }
    std::printf("%.3f %d\n", milliseconds, rt3d::kSamples);
    return 0;
}

struct ChildTiming {
    double milliseconds;
    int samples;
};

std::optional<ChildTiming> TimeOtherBuild(const std::string& program, const RenderCase& c, int threads) {
    const std::optional<std::string> printed =
        RunChildCase(program, kRuntimeChildFlag, {c.triangles, c.width, c.height, c.bands, threads, c.look}, {}, {});
    ChildTiming timing{};
    if (!printed || std::sscanf(printed->c_str(), "%lf %d", &timing.milliseconds, &timing.samples) != 2)
        return std::nullopt;
    return timing;
}

// One case on one thread count: each side's median frame milliseconds.
struct CaseTimes {
    double alike;      // the runtime built at kComparedSamples
    double ours;       // this build, at the runtime's default samples
    double trilinear;  // llvmpipe at kComparedSamples, maps filtered trilinearly
    // llvmpipe at kComparedSamples, maps filtered as the runtime filters
    // them; the trilinear time where there is no map to filter.
    double filteredAlike;
};

double Llvmpipe(const RenderCase& c, int anisotropy, int threads) {
    return LaunchLlvmpipe(c.triangles, c.width, c.height, c.bands, kComparedSamples, c.look, anisotropy, threads);
}

// Times every side of the case; answers what failed, or null.
const char* TimeCase(const std::string& otherBuild, const Work& work, const RenderCase& c, int threads, bool report,
                     CaseTimes& times) {
    times.ours = TimeRuntime(work, c, threads, report);
    if (times.ours < 0) return "runtime failed";
    const std::optional<ChildTiming> alike = TimeOtherBuild(otherBuild, c, threads);
    if (!alike) return "4-sample runtime failed";
    if (alike->samples != kComparedSamples) return "other build not at 4 samples";
    times.alike = alike->milliseconds;
    times.trilinear = Llvmpipe(c, 1, threads);
    if (times.trilinear < 0) return "llvmpipe failed";
    times.filteredAlike = c.look == kMapped ? Llvmpipe(c, rt3d::kMaxAnisotropicTaps, threads) : times.trilinear;
    if (times.filteredAlike < 0) return "llvmpipe filtering anisotropically failed";
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], kLlvmpipeChildFlag) == 0) return LlvmpipeChildMain(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], kRuntimeChildFlag) == 0) return RuntimeChildMain(argc - 2, argv + 2);
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_bench RENDER_BENCH_AT_%d_SAMPLES (this program built with RT3D_SAMPLES=%d)\n",
                     kComparedSamples, kComparedSamples);
        return 2;
    }
    if (rt3d::kSamples == kComparedSamples) {
        std::fprintf(stderr, "render: this build draws %d samples a pixel: run the one at the runtime's default\n",
                     kComparedSamples);
        return 2;
    }
    const std::string otherBuild = argv[1];
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    std::map<std::pair<int64_t, BenchLook>, OwnedWork> works;
    const int taps = rt3d::kMaxAnisotropicTaps;
    std::printf("llvmpipe at %d samples a pixel; the runtime built at %d (like for like) and at its default %d.\n"
                "The runtime filters maps with up to %d anisotropic taps; llvmpipe filters them trilinearly (lp tri)\n"
                "and at a maximum anisotropy of %d (lp af, the like-for-like figure; plain cases have no map).\n"
                "4 : 4 is rt 4 over llvmpipe filtering alike, 4 : 4 tri over lp tri, 8 : 4 rt 8 over llvmpipe filtering "
                "alike.\n",
                kComparedSamples, kComparedSamples, rt3d::kSamples, taps, taps);
    std::printf("%10s %11s %5s %7s %7s %9s %9s %9s %9s %7s %9s %7s %9s %9s %9s\n", "triangles", "image", "bands",
                "look", "threads", "rt 4 ms", "rt 8 ms", "lp tri ms", "lp af ms", "4 : 4", "4 : 4 tri", "8 : 4",
                "rt4 Mt/s", "rt8 Mt/s", "lp Mt/s");
    double worstAlike = 0, worstTrilinear = 0, worstDefault = 0;
    int failures = 0;
    for (const RenderCase& c : kCases) {
        OwnedWork& work = works[{c.triangles, c.look}];
        const char* look = c.look == kMapped ? "mapped" : "plain";
        if (work == nullptr && (work = MakeWork(c.triangles, c.look)) == nullptr) return 1;
        const int64_t triangles = work->mesh.TriangleCount();
        for (const int threads : {1, cores}) {
            char image[16];
            std::snprintf(image, sizeof image, "%dx%d", c.width, c.height);
            CaseTimes t{};
            const char* failed = TimeCase(otherBuild, *work, c, threads, c.bands == 1 && threads == cores, t);
            if (failed != nullptr) {
                std::printf("%10lld %11s %5d %7s %7d %s\n", static_cast<long long>(triangles), image, c.bands, look,
                            threads, failed);
                ++failures;
                continue;
            }
            const double ratioAlike = t.alike / t.filteredAlike, ratioTrilinear = t.alike / t.trilinear,
                         ratioDefault = t.ours / t.filteredAlike;
            worstAlike = std::max(worstAlike, ratioAlike);
            worstTrilinear = std::max(worstTrilinear, ratioTrilinear);
            worstDefault = std::max(worstDefault, ratioDefault);
            char filtered[16] = "-";
            if (c.look == kMapped) std::snprintf(filtered, sizeof filtered, "%.1f", t.filteredAlike);
            std::printf("%10lld %11s %5d %7s %7d %9.1f %9.1f %9.1f %9s %7.2f %9.2f %7.2f %9.2f %9.2f %9.2f\n",
                        static_cast<long long>(triangles), image, c.bands, look, threads, t.alike, t.ours, t.trilinear,
                        filtered, ratioAlike, ratioTrilinear, ratioDefault, triangles / t.alike / 1e3,
                        triangles / t.ours / 1e3, triangles / t.filteredAlike / 1e3);
            std::fflush(stdout);
        }
    }
    std::printf("render: at its default %d samples a pixel, %.2f times llvmpipe's time at %d, maps filtered alike "
                "(highest over the cases)\n",
                rt3d::kSamples, worstDefault, kComparedSamples);
    std::printf("render: %.2f times llvmpipe's time, both at %d samples a pixel, llvmpipe's maps filtered trilinearly "
                "against the runtime's %d anisotropic taps (highest over the cases)\n",
                worstTrilinear, kComparedSamples, taps);
    std::printf("render: %.2f times llvmpipe's time, both at %d samples a pixel and both filtering maps with up to %d "
                "anisotropic taps (highest over the cases)\n",
                worstAlike, kComparedSamples, taps);
    return failures == 0 ? 0 : 1;
}
