// The render benchmark's work: a torus knot tube of a chosen triangle count,
// the camera that frames it and its one material, given both as plain float
// arrays (for a GL renderer) and as a scene of the scene model's records
// (for the runtime), with the same geometry in both.
//
// The tube is a closed, smooth surface whose lobes cross in front of one
// another, so most pixels are covered and many are covered more than once.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/scene.h"

struct BenchMesh {
    int32_t rings;        // cross-sections along the knot
    int32_t ringCorners;  // vertices around each cross-section
    // In the scene's axes (Z up). Three floats per vertex; normals are unit
    // length and point out of the tube.
    std::vector<float> positions;
    std::vector<float> normals;
    // Two floats per vertex: u along the knot (kBenchMapRepeats times over
    // its length), v around the tube.
    std::vector<float> uvs;
    // Three vertex indices per triangle, counter-clockwise seen from outside.
    std::vector<uint32_t> indices;

    int64_t VertexCount() const { return static_cast<int64_t>(positions.size() / 3); }
    int64_t TriangleCount() const { return static_cast<int64_t>(indices.size() / 3); }
};

struct BenchCamera {
    Vec3 position;
    Vec3 target;
    Vec3 up;
    double verticalFieldOfView;  // radians
    double nearDistance;
    double farDistance;
};

// Colours of the benchmark's one material, and its Blinn-Phong exponent.
struct BenchMaterial {
    Rgb ambient;
    Rgb diffuse;
    Rgb specular;
    double exponent;
};

inline constexpr BenchMaterial kBenchMaterial = {
    {0.10, 0.08, 0.06},
    {0.80, 0.45, 0.20},
    {0.50, 0.50, 0.50},
    32.0,
};

// How the benchmark's material looks: its colours alone, or also a
// diffuse map (mipmapped, seen at many sizes) on a translucent surface.
enum class BenchLook { plain, mappedTranslucent };

inline constexpr double kBenchOpacity = 0.6;
inline constexpr int kBenchMapSide = 512;
inline constexpr int kBenchMapRepeats = 12;
inline constexpr char kBenchMapName[] = "knot.bmp";

// The diffuse map's texels: RGBA, rows from the top, a grid of coloured
// checks with a fine stripe in each.
std::vector<uint8_t> BenchMapTexels();
// The same map as a 24-bit BMP file.
std::vector<uint8_t> BenchMapFile();

// A tube of exactly `triangles` triangles when that count is twice a product
// of rings and ring corners in a shape close to the tube's own proportions
// (as 100k, 1M and 4M are), otherwise of the nearest count of that form.
// Fewer than 24 triangles are taken as 24.
BenchMesh MakeBenchMesh(int64_t triangles);

// The triangle count of MakeBenchMesh(triangles), without making it.
int64_t BenchMeshTriangles(int64_t triangles);

// The camera's unit axes in scene coordinates: right, up, and back (from
// the target towards the camera), so that it looks along minus back.
struct BenchCameraAxes {
    Vec3 right, up, back;
};
BenchCameraAxes CameraAxes(const BenchCamera& camera);

// A three-quarter view from the front, above and to the right, with +Z up,
// whose view holds the whole mesh with a small margin; near and far enclose it.
BenchCamera FramingCamera(const BenchMesh& mesh);

// The mesh as a scene: one mesh of triangles whose corners index positions,
// normals and texture coordinates alike (the floats widened to doubles),
// and one material with the benchmark's colours that every face uses, with
// `look`'s opacity and map (kBenchMapName beside the document). Null when
// memory runs out; the caller releases it with FreeScene.
Scene* MakeBenchScene(const BenchMesh& mesh, BenchLook look);
