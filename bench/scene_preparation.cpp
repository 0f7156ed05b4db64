// How long the runtime takes to prepare a scene (ReadScene: checking the
// records, computing normals, welding, triangulating), on one drawing
// thread and on all of them, for the render benchmark's tube with the
// file's normals and with normals left to the runtime, and for many faces
// on one set of positions (the pole of a fine sphere, taken to the extreme):
//   scene_preparation [TRIANGLES...]   (1000000 4000000 when none is given)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/bench_meshes.h"
#include "bench/runtime_drive.h"
#include "reader/scene_building.h"
#include "scene/scene.h"
#include "scene/scene_lists.h"

namespace {

constexpr int kRuns = 5;
constexpr int32_t kStackedFaces = 16000;

// The median of kRuns preparations, or a negative figure when the runtime
// did not take the scene.
double MedianPreparation(const Scene* scene, const BenchCamera& camera, int threads) {
    std::vector<double> runs;
    for (int run = 0; run < kRuns; ++run) {
        const auto runtime = DrivenRuntime::Open(scene, camera, 64, 64, threads);
        if (runtime == nullptr) return -1;
        runs.push_back(runtime->ReadMilliseconds());
    }
    std::nth_element(runs.begin(), runs.begin() + kRuns / 2, runs.end());
    return runs[kRuns / 2];
}

void Report(const char* what, const Scene* scene, const BenchCamera& camera) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::printf("%s: %.1f ms on 1 thread, %.1f ms on %d\n", what, MedianPreparation(scene, camera, 1),
                MedianPreparation(scene, camera, cores), cores);
}

// kStackedFaces triangles over the same three positions, with no normals.
Scene* StackedScene() {
    auto* scene = static_cast<Scene*>(AllocZeroed(sizeof(Scene)));
    if (scene == nullptr) return nullptr;
    InitScene(scene);
    Mesh* mesh = NewMesh("stack", 3, kStackedFaces, 0, 0, 0, 0);
    if (mesh == nullptr) {
        FreeScene(scene);
        return nullptr;
    }
    AppendToList(&scene->meshes, mesh);
    mesh->vertices[0] = {-1, 0, -1};
    mesh->vertices[1] = {1, 0, -1};
    mesh->vertices[2] = {0, 0, 1};
    mesh->noNormals = 1;
    for (int32_t f = 0; f < kStackedFaces; ++f) {
        auto* corners = static_cast<int32_t*>(AllocZeroed(3 * sizeof(int32_t)));
        if (corners == nullptr) {
            FreeScene(scene);
            return nullptr;
        }
        corners[1] = 1;
        corners[2] = 2;
        mesh->faces[f] = {3, corners, 87, 1, -1, nullptr, nullptr, nullptr, 0};
    }
    return scene;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long long> counts;
    for (int a = 1; a < argc; ++a) counts.push_back(std::atoll(argv[a]));
    if (counts.empty()) counts = {1000000, 4000000};
    for (const long long triangles : counts) {
        const BenchMesh mesh = MakeBenchMesh(triangles);
        Scene* scene = MakeBenchScene(mesh, BenchLook::plain);
        if (scene == nullptr) {
            std::fprintf(stderr, "scene_preparation: no memory for %lld triangles\n", triangles);
            return 1;
        }
        char what[96];
        std::snprintf(what, sizeof what, "%lld triangles, the file's normals", static_cast<long long>(mesh.TriangleCount()));
        Report(what, scene, FramingCamera(mesh));
        scene->meshes->noNormals = 1;
        std::snprintf(what, sizeof what, "%lld triangles, computed normals", static_cast<long long>(mesh.TriangleCount()));
        Report(what, scene, FramingCamera(mesh));
        FreeScene(scene);
    }
    Scene* stacked = StackedScene();
    if (stacked == nullptr) {
        std::fprintf(stderr, "scene_preparation: no memory for the stacked faces\n");
        return 1;
    }
    const BenchMesh small = MakeBenchMesh(24);
    Report("16000 triangles on three positions", stacked, FramingCamera(small));
    FreeScene(stacked);
    return 0;
}
