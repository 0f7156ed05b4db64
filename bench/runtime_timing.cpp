// One runtime case timed alone, built natively and for 32-bit Windows so
// that the DLL under Wine can be set beside the native library:
//   runtime_timing TRIANGLES WIDTH HEIGHT BANDS THREADS [mapped]
// prints the median frame milliseconds (of the plain look, or the mapped
// and translucent one).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/bench_meshes.h"
#include "bench/runtime_drive.h"
#include "scene/scene.h"

int main(int argc, char** argv) {
    const bool mapped = argc == 7 && std::strcmp(argv[6], "mapped") == 0;
    if (argc != 6 && !mapped) {
        std::fprintf(stderr, "usage: runtime_timing TRIANGLES WIDTH HEIGHT BANDS THREADS [mapped]\n");
        return 2;
    }
    const long long triangles = std::atoll(argv[1]);
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]), bands = std::atoi(argv[4]);
    const int threads = std::atoi(argv[5]);
    const BenchMesh mesh = MakeBenchMesh(triangles);
    Scene* scene = MakeBenchScene(mesh, mapped ? BenchLook::mappedTranslucent : BenchLook::plain);
    if (scene == nullptr) {
        std::fprintf(stderr, "runtime_timing: no memory for the scene\n");
        return 1;
    }
    int status = 1;
    if (auto runtime = DrivenRuntime::Open(scene, FramingCamera(mesh), width, height, threads)) {
        std::printf("%.2f\n", runtime->MedianFrameMilliseconds(bands));
        status = 0;
    } else {
        std::fprintf(stderr, "runtime_timing: the runtime did not take the scene\n");
    }
    FreeScene(scene);
    return status;
}
