// Stacked opaque triangles: one triangle repeated N times in one mesh, as
// a hostile file gives it, framed and drawn at 1024 x 1024 on every core.
// Prints the scene's preparation and one frame's milliseconds against the
// number of copies: a copy hidden behind the first must cost about nothing
// where it covers whole blocks of a tile, so the frame time grows little
// with the copies.
#include <cstdint>
#include <cstdio>
#include <thread>

#include "bench/bench_meshes.h"
#include "bench/runtime_drive.h"

int main() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    std::printf("%10s %14s %10s\n", "copies", "preparation ms", "frame ms");
    for (const int64_t copies : {1000, 4000, 16000, 64000, 200000}) {
        BenchMesh mesh{};
        mesh.positions = {-1, 0, -1, 1, 0, -1, 0, 0, 1};
        mesh.normals = {0, -1, 0, 0, -1, 0, 0, -1, 0};
        mesh.uvs = {0, 0, 1, 0, 0.5f, 1};
        for (int64_t k = 0; k < copies; ++k) mesh.indices.insert(mesh.indices.end(), {0, 1, 2});
        Scene* scene = MakeBenchScene(mesh, BenchLook::plain);
        if (scene == nullptr) {
            std::fprintf(stderr, "render_stacks: no memory for %lld copies\n", static_cast<long long>(copies));
            return 1;
        }
        auto runtime = DrivenRuntime::Open(scene, FramingCamera(mesh), 1024, 1024, cores);
        if (runtime == nullptr) {
            std::fprintf(stderr, "render_stacks: the runtime did not take %lld copies\n", static_cast<long long>(copies));
            FreeScene(scene);
            return 1;
        }
        const double frame = runtime->DrawFrame(1);
        std::printf("%10lld %14.1f %10.1f\n", static_cast<long long>(copies), runtime->ReadMilliseconds(), frame);
        std::fflush(stdout);
        runtime.reset();
        FreeScene(scene);
    }
    return 0;
}
