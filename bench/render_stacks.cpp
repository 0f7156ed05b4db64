// Stacked opaque triangles, framed and drawn at 1024 x 1024 on every core:
// one triangle repeated N times in one mesh, as a hostile file gives it,
// and N copies each a little behind the one before. Prints the scenes'
// preparation and one frame's milliseconds against the number of copies:
// a copy hidden behind what a tile holds must cost about nothing where it
// covers whole blocks of the tile, so the frame time grows little with
// the copies.
#include <cstdint>
#include <cstdio>
#include <thread>

#include "bench/bench_meshes.h"
#include "bench/runtime_drive.h"

namespace {

// The preparation's and one frame's milliseconds, or false when the scene
// could not be had or drawn.
bool Time(const BenchMesh& mesh, int threads, double& preparation, double& frame) {
    Scene* scene = MakeBenchScene(mesh, BenchLook::plain);
    if (scene == nullptr) return false;
    auto runtime = DrivenRuntime::Open(scene, FramingCamera(mesh), 1024, 1024, threads);
    if (runtime != nullptr) {
        preparation = runtime->ReadMilliseconds();
        frame = runtime->DrawFrame(1);
    }
    runtime.reset();
    FreeScene(scene);
    return preparation >= 0;
}

}  // namespace

int main() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    std::printf("%10s %22s %22s\n", "", "the same triangle", "each copy behind");
    std::printf("%10s %14s %7s %14s %7s\n", "copies", "preparation ms", "frame", "preparation ms", "frame");
    for (const int64_t copies : {1000, 4000, 16000, 64000, 200000}) {
        BenchMesh same{}, behind{};
        same.positions = {-1, 0, -1, 1, 0, -1, 0, 0, 1};
        same.normals = {0, -1, 0, 0, -1, 0, 0, -1, 0};
        same.uvs = {0, 0, 1, 0, 0.5f, 1};
        for (int64_t k = 0; k < copies; ++k) {
            same.indices.insert(same.indices.end(), {0, 1, 2});
            // Farther from the camera (which looks from the -y side) than
            // the copy before, the whole stack a tenth of the triangle's
            // size deep.
            const float y = 0.2f * static_cast<float>(k) / static_cast<float>(copies);
            behind.positions.insert(behind.positions.end(), {-1, y, -1, 1, y, -1, 0, y, 1});
            behind.normals.insert(behind.normals.end(), same.normals.begin(), same.normals.end());
            behind.uvs.insert(behind.uvs.end(), same.uvs.begin(), same.uvs.end());
            const auto first = static_cast<uint32_t>(3 * k);
            behind.indices.insert(behind.indices.end(), {first, first + 1, first + 2});
        }
        double times[4] = {-1, -1, -1, -1};
        if (!Time(same, cores, times[0], times[1]) || !Time(behind, cores, times[2], times[3])) {
            std::fprintf(stderr, "render_stacks: the runtime did not draw %lld copies\n",
                         static_cast<long long>(copies));
            return 1;
        }
        std::printf("%10lld %14.1f %7.1f %14.1f %7.1f\n", static_cast<long long>(copies), times[0], times[1], times[2],
                    times[3]);
        std::fflush(stdout);
    }
    return 0;
}
