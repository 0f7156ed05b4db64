// The scene descriptor's round trip on a scene of a million triangles:
// write, toHandle, fromHandle and read back, each step timed (fastest of a few runs), with the
// process's peak memory against the scene's own, and the round trip against
// parsing the same scene from its OBJ text on one thread, and on all.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "descriptor/descriptor_reader.h"
#include "descriptor/descriptor_writer.h"
#include "platform/host/descriptors/descriptor_host.h"
#include "platform/host/stores/handles.h"
#include "reader/obj_reader.h"
#include "scene/alloc_block.h"
#include "scene/scene_lists.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kColumns = 1000;
constexpr int32_t kRows = 500;  // two triangles per cell: 1,000,000 triangles
// Each step is timed this many times and the fastest run counts, so that
// other work on the machine weighs less.
constexpr int kRuns = 3;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Resident and peak resident sizes of the process, in bytes.
int64_t ResidentBytes() {
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? int64_t{resident} * sysconf(_SC_PAGESIZE) : 0;
}

int64_t PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return int64_t{usage.ru_maxrss} * 1024;
}

template <class T>
T* Array(int64_t count) {
    return static_cast<T*>(AllocZeroed(sizeof(T) * static_cast<std::size_t>(count)));
}

int32_t* Indices(int32_t a, int32_t b, int32_t c) {
    auto* indices = Array<int32_t>(3);
    indices[0] = a;
    indices[1] = b;
    indices[2] = c;
    return indices;
}

// A grid of kColumns × kRows cells, as the OBJ reader would build it: one
// mesh with positions, texture coordinates and normals, triangles with all
// four index lists, and the default material.
Scene* GridScene() {
    Scene* scene = InitScene(static_cast<Scene*>(AllocZeroed(sizeof(Scene))));
    auto* mesh = static_cast<Mesh*>(AllocZeroed(sizeof(Mesh)));
    const int32_t points = (kColumns + 1) * (kRows + 1);
    mesh->vertexCount = mesh->uvCount = mesh->normalCount = points;
    mesh->vertices = Array<Vec3>(points);
    mesh->uvs = Array<Vec2>(points);
    mesh->normals = Array<Vec3>(points);
    for (int32_t r = 0; r <= kRows; ++r) {
        for (int32_t c = 0; c <= kColumns; ++c) {
            const int32_t i = r * (kColumns + 1) + c;
            mesh->vertices[i] = {c * 0.01, -(r * 0.01), std::sin(c * 0.05) * std::cos(r * 0.05)};
            mesh->uvs[i] = {c / double(kColumns), r / double(kRows)};
            mesh->normals[i] = {0.0, 0.0, 1.0};
        }
    }
    mesh->faceCount = kColumns * kRows * 2;
    mesh->faces = Array<Face>(mesh->faceCount);
    Face* face = mesh->faces;
    for (int32_t r = 0; r < kRows; ++r) {
        for (int32_t c = 0; c < kColumns; ++c) {
            const int32_t a = r * (kColumns + 1) + c, b = a + 1, d = a + kColumns + 1, e = d + 1;
            for (auto [x, y, z] : {std::array{a, b, e}, std::array{a, e, d}}) {
                *face = {3, Indices(x, y, z), 87, 1, 0, Indices(x, y, z), Indices(0, 0, 0), Indices(x, y, z), 0};
                ++face;
            }
        }
    }
    mesh->meshFlags = 87;
    mesh->castsShadows = 1;
    AppendToList(&scene->meshes, mesh);
    AppendToList(&scene->materials, static_cast<Material*>(AllocZeroed(sizeof(Material))));
    return scene;
}

// Bytes of the scene's data as the 32-bit runtime holds it.
int64_t SceneDataBytes(const Scene& scene) {
    int64_t bytes = sizeof(Scene);
    for (const Mesh* m = scene.meshes; m != nullptr; m = m->next) {
        bytes += 792 + int64_t{m->vertexCount} * 24 + int64_t{m->uvCount} * 16 + int64_t{m->normalCount} * 24 +
                 int64_t{m->faceCount} * 36;
        for (int32_t i = 0; i < m->faceCount; ++i) bytes += int64_t{m->faces[i].cornerCount} * 16;
    }
    for (const Material* m = scene.materials; m != nullptr; m = m->next) bytes += 19072;
    return bytes;
}

// The service entries the writer and reader reach the handle through, timed.
Clock::duration toHandleTime{}, fromHandleTime{};
ServiceStatus HOSTCALL TimedToHandle(DescriptorRef descriptor, HostHandle* handle) {
    const auto start = Clock::now();
    const ServiceStatus status = standin::DescriptorServiceTable().toHandle(descriptor, handle);
    toHandleTime += Clock::now() - start;
    return status;
}
ServiceStatus HOSTCALL TimedFromHandle(HostHandle handle, DescriptorRef* descriptor) {
    const auto start = Clock::now();
    const ServiceStatus status = standin::DescriptorServiceTable().fromHandle(handle, descriptor);
    fromHandleTime += Clock::now() - start;
    return status;
}

void PrintStep(const char* step, Clock::duration time, int64_t bytes) {
    std::printf("%-12s %8.3f s  %8.1f MB/s\n", step, Seconds(time), bytes / 1e6 / Seconds(time));
}

// The grid as OBJ text in a temporary file; answers its path.
std::string WriteObjText(const Scene& scene) {
    char path[] = "/tmp/descriptor_bench_XXXXXX.obj";
    const int fd = mkstemps(path, 4);
    std::FILE* file = fdopen(fd, "w");
    const Mesh& mesh = *scene.meshes;
    for (int32_t i = 0; i < mesh.vertexCount; ++i) {
        // The reader stores (x, -z, y) of the file's (x, y, z).
        std::fprintf(file, "v %.17g %.17g %.17g\n", mesh.vertices[i].x, mesh.vertices[i].z, -mesh.vertices[i].y);
    }
    for (int32_t i = 0; i < mesh.uvCount; ++i) std::fprintf(file, "vt %.17g %.17g\n", mesh.uvs[i].u, mesh.uvs[i].v);
    for (int32_t i = 0; i < mesh.normalCount; ++i) {
        std::fprintf(file, "vn %.17g %.17g %.17g\n", mesh.normals[i].x, mesh.normals[i].z, -mesh.normals[i].y);
    }
    for (int32_t i = 0; i < mesh.faceCount; ++i) {
        const Face& f = mesh.faces[i];
        std::fprintf(file, "f");
        for (int32_t c = 0; c < f.cornerCount; ++c) {
            const int32_t v = f.vertexIndices[c] + 1;
            std::fprintf(file, " %d/%d/%d", v, f.uvIndices[c] + 1, f.normalIndices[c] + 1);
        }
        std::fprintf(file, "\n");
    }
    std::fclose(file);
    return path;
}

// The fastest parse of the file on `threads` threads (0: as many as the
// reader takes).
double ParseSeconds(const std::string& path, int32_t faceCount, int threads) {
    const std::u16string wide(path.begin(), path.end());
    OBJReadSettings settings;
    settings.threads = threads;
    double best = 0.0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        Scene* parsed = LoadOBJScene(wide.c_str(), settings);
        const double seconds = Seconds(Clock::now() - start);
        const bool same = parsed != nullptr && parsed->meshes != nullptr && parsed->meshes->faceCount == faceCount;
        FreeScene(parsed);
        if (!same) {
            std::printf("parse: the OBJ reader did not give the scene back\n");
            return 0.0;
        }
        if (run == 0 || seconds < best) best = seconds;
    }
    std::printf("parse OBJ on %s %8.3f s\n", threads == 1 ? "one thread " : "all threads", best);
    return best;
}

}  // namespace

int main() {
    DescriptorService descriptors = standin::DescriptorServiceTable();
    descriptors.toHandle = TimedToHandle;
    descriptors.fromHandle = TimedFromHandle;
    const ListService& lists = standin::ListServiceTable();

    const int64_t residentBefore = ResidentBytes();
    Scene* scene = GridScene();
    const int64_t sceneResident = ResidentBytes() - residentBefore;
    const int64_t dataBytes = SceneDataBytes(*scene);
    std::printf("scene: %d triangles, %.1f MB of scene data, %.1f MB resident\n", scene->meshes->faceCount,
                dataBytes / 1e6, sceneResident / 1e6);
    const int32_t faceCount = scene->meshes->faceCount;
    // Written now and parsed after the round trip, so that the parse does
    // not count in the round trip's peak.
    const std::string objPath = WriteObjText(*scene);

    // As in an open: the writer releases the scene once its tree holds it,
    // before the flattening, and the renderer reads the handle back into a
    // scene of its own.
    const int64_t peakBefore = PeakResidentBytes();
    int64_t peak = 0, handleBytes = 0;
    Clock::duration written = Clock::duration::max(), read = Clock::duration::max();
    Clock::duration toHandleBest = Clock::duration::max(), fromHandleBest = Clock::duration::max();
    for (int run = 0; run < kRuns; ++run) {
        if (scene == nullptr) scene = GridScene();
        toHandleTime = fromHandleTime = {};
        const auto writeStart = Clock::now();
        HostHandle handle = nullptr;
        if (WriteSceneDescriptorAndRelease(&descriptors, &lists, &scene, &handle) == 0) {
            std::printf("descriptor: the writer made no handle\n");
            return 1;
        }
        written = std::min(written, Clock::now() - writeStart);
        const auto readStart = Clock::now();
        Scene* back = nullptr;
        if (ReadSceneDescriptor(&descriptors, &lists, handle, &back) == 0) {
            std::printf("descriptor: the reader gave no scene\n");
            return 1;
        }
        read = std::min(read, Clock::now() - readStart);
        toHandleBest = std::min(toHandleBest, toHandleTime);
        fromHandleBest = std::min(fromHandleBest, fromHandleTime);
        if (run == 0) peak = PeakResidentBytes() - residentBefore;
        handleBytes = standin::HandleSize(reinterpret_cast<HostHandle>(handle));
        standin::DisposeHandle(reinterpret_cast<HostHandle>(handle));
        FreeScene(back);
    }

    std::printf("handle: %.1f MB\n", handleBytes / 1e6);
    PrintStep("write", written - toHandleBest, dataBytes);
    PrintStep("toHandle", toHandleBest, dataBytes);
    PrintStep("fromHandle", fromHandleBest, dataBytes);
    PrintStep("read back", read - fromHandleBest, dataBytes);
    const auto total = written + read;
    PrintStep("round trip", total, dataBytes);
    std::printf("peak: %.1f MB above the start (%.1f MB before the round trip)\n", peak / 1e6,
                (peakBefore - residentBefore) / 1e6);
    const double peakRatio = double(peak) / double(sceneResident);
    const double parseOne = ParseSeconds(objPath, faceCount, 1);
    const double parseAll = ParseSeconds(objPath, faceCount, 0);
    std::remove(objPath.c_str());
    if (parseOne <= 0.0 || parseAll <= 0.0) return 1;
    std::printf("descriptor: round trip %.2f times a one-thread parse (%.2f times one on all threads), peak %.1f times the scene\n",
                Seconds(total) / parseOne, Seconds(total) / parseAll, peakRatio);
    return 0;
}
