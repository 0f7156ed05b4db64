/*
 * Checks the benchmark mesh, its camera, the scene built from it and its texture map by working
 * out from the data itself what must hold. The geometry tests read positions and normals as flat
 * triples and indices three to a triangle, through small vector helpers that compute in double.
 * The scene tests compare the records with the arrays they came from and then release the scene.
 * The last test drives scene building through the counting allocator, so that allocator has to be
 * the one linked in. The tests share no fixture and can run in any order.
 */
#include "bench/bench_meshes.h"
#include "tests/bench/view_projection.h"
#include "tests/common/failing_alloc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

namespace {

struct Point {
    double x, y, z;
};

// Vertex i starts at element 3 * i, so vertex 2 is elements 6, 7 and 8. Widening float to double
// is exact; rounding enters only with later arithmetic.
Point At(const std::vector<float>& values, uint32_t i) { return {values[3 * i], values[3 * i + 1], values[3 * i + 2]}; }
Point Minus(Point a, Point b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// Right-handed: x cross y gives z. The signs checked in the outward test depend on this operand
// order.
Point Cross(Point a, Point b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Point a, Point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

TEST(BenchMesh, HasTheTriangleCountAskedForOrTheNearestItCanMake) {
    struct Case {
        int64_t asked;
        int64_t made;  // 0: within 2 % of the count asked for
    };
    const Case cases[] = {
        {100'000, 100'000}, {1'000'000, 1'000'000}, {4'000'000, 4'000'000}, {5'000, 5'000},
        {1, 24},            {7, 24},                {100'001, 0},           {99'998, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // The prediction is held against a built mesh below, except for 4'000'000, which is
        // checked by prediction alone.
        const int64_t predicted = BenchMeshTriangles(c.asked);
        if (c.made != 0) {
            EXPECT_EQ(predicted, c.made);
        } else {
            // For 100'001 this allows about 2'000 triangles either way.
            EXPECT_NEAR(double(predicted), double(c.asked), 0.02 * c.asked);
        }
        if (c.asked > 1'000'000) continue;  // the grid alone is what differs
        const BenchMesh mesh = MakeBenchMesh(c.asked);
        EXPECT_EQ(mesh.TriangleCount(), predicted);
        EXPECT_EQ(mesh.VertexCount(), int64_t{mesh.rings} * mesh.ringCorners);
        EXPECT_EQ(mesh.normals.size(), mesh.positions.size());
        // The smallest grids, such as the 24 triangles made for a request of 1 or 7, are exempt
        // from the shape check.
        if (c.asked < 5'000) continue;
        // Triangles far from equilateral would favour one renderer's edge walk.
        const double ratio = double(mesh.rings) / mesh.ringCorners;
        EXPECT_GT(ratio, 4.0);
        EXPECT_LT(ratio, 16.0);
    }
}

// Each directed edge once and its reverse once: a closed surface whose
// triangles all turn the same way, with no crack where the tube's ends meet.
TEST(BenchMesh, IsClosedAndConsistentlyWound) {
    for (const int64_t triangles : {24, 5'000, 100'000}) {
        SCOPED_TRACE(triangles);
        const BenchMesh mesh = MakeBenchMesh(triangles);
        // Counts directed edges: triangle (a, b, c) adds a-b, b-c and c-a, the modulo bringing the
        // corner after the last back to the first.
        std::map<std::pair<uint32_t, uint32_t>, int> edges;
        for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
            for (int k = 0; k < 3; ++k) {
                const uint32_t a = mesh.indices[t + k], b = mesh.indices[t + (k + 1) % 3];
                ASSERT_LT(a, mesh.VertexCount());
                ASSERT_NE(a, b);
                ++edges[{a, b}];
            }
        }
        for (const auto& [edge, count] : edges) {
            // A count of 2 means that two triangles run along the edge in the same direction, so
            // one is turned over or repeated. A missing reverse edge is an open border.
            ASSERT_EQ(count, 1) << edge.first << "-" << edge.second;
            ASSERT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
        }
    }
}

// Outward winding gives the tube's volume a positive sign; corner normals
// are unit length and agree with their triangles, so shading is smooth and
// lit from the outside.
TEST(BenchMesh, FacesAndNormalsPointOutOfTheTube) {
    const BenchMesh mesh = MakeBenchMesh(100'000);
    for (int64_t i = 0; i < mesh.VertexCount(); ++i) {
        const Point n = At(mesh.normals, uint32_t(i));
        ASSERT_NEAR(Dot(n, n), 1.0, 1e-5) << i;
    }
    double volume = 0.0;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const Point a = At(mesh.positions, mesh.indices[t]), b = At(mesh.positions, mesh.indices[t + 1]),
                    c = At(mesh.positions, mesh.indices[t + 2]);
        const Point face = Cross(Minus(b, a), Minus(c, a));
        // Signed volume of the tetrahedron from the origin to the triangle. Over a closed surface
        // the parts outside the body cancel, wherever the origin lies. The corners (1,0,0),
        // (0,1,0), (0,0,1) give 1/6; swapping two of them gives -1/6.
        volume += Dot(a, Cross(b, c)) / 6.0;
        // The face vector stays unnormalised because only the sign matters. A triangle without
        // area gives 0 and fails as well.
        for (int k = 0; k < 3; ++k) ASSERT_GT(Dot(face, At(mesh.normals, mesh.indices[t + k])), 0.0) << t / 3;
    }
    // A tube of radius 0.6 along a trefoil 31.9 units long: pi 0.6^2 31.9.
    EXPECT_GT(volume, 35.0);
    // The product above is about 36.08. The upper bound sits just over it, while the lower one
    // leaves room for flat facets, which enclose less than a round tube.
    EXPECT_LT(volume, 36.2);
}

// Every vertex lies in the view between near and far, and the knot spans
// most of the view's height.
TEST(BenchMesh, CameraFramesTheWholeMesh) {
    const BenchMesh mesh = MakeBenchMesh(5'000);
    const BenchCamera camera = FramingCamera(mesh);
    EXPECT_EQ(camera.up.z, 1.0);
    EXPECT_GT(camera.nearDistance, 0.0);
    // The range starts inside out at the view's edges, so the first vertex inside the view
    // replaces both ends.
    double lowest = 1.0, highest = -1.0;
    for (int64_t i = 0; i < mesh.VertexCount(); ++i) {
        const Point p = At(mesh.positions, uint32_t(i));
        const ViewPoint v = InView(camera, 1.0, p.x, p.y, p.z);
        // Depth is checked before x and y because InView divides by it: a point behind the camera
        // could still come out between -1 and 1.
        ASSERT_GT(v.depth, camera.nearDistance) << i;
        ASSERT_LT(v.depth, camera.farDistance) << i;
        ASSERT_LT(std::fabs(v.x), 1.0) << i;
        ASSERT_LT(std::fabs(v.y), 1.0) << i;
        lowest = std::min(lowest, v.y);
        highest = std::max(highest, v.y);
    }
    // The view is 2 units high, so the knot must fill more than 70 % of it.
    EXPECT_GT(highest - lowest, 1.4);
}

TEST(BenchScene, HoldsTheArraysGeometryAndOneMaterial) {
    const BenchMesh mesh = MakeBenchMesh(5'000);
    Scene* scene = MakeBenchScene(mesh, BenchLook::plain);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->meshes, nullptr);
    EXPECT_EQ(scene->meshes->next, nullptr);
    const Mesh& knot = *scene->meshes;
    // The counts are asserted first because the loops below index the mesh's arrays by the scene's
    // counts.
    ASSERT_EQ(knot.vertexCount, mesh.VertexCount());
    ASSERT_EQ(knot.normalCount, mesh.VertexCount());
    ASSERT_EQ(knot.faceCount, mesh.TriangleCount());
    ASSERT_EQ(knot.uvCount, mesh.VertexCount());
    EXPECT_EQ(knot.noNormals, 0);
    for (int32_t i = 0; i < knot.vertexCount; ++i) {
        // Compared without tolerance: the scene must carry the very values of the arrays, not
        // recomputed ones.
        ASSERT_EQ(knot.vertices[i].x, mesh.positions[3 * i]);
        ASSERT_EQ(knot.vertices[i].y, mesh.positions[3 * i + 1]);
        ASSERT_EQ(knot.vertices[i].z, mesh.positions[3 * i + 2]);
        ASSERT_EQ(knot.normals[i].x, mesh.normals[3 * i]);
        ASSERT_EQ(knot.normals[i].y, mesh.normals[3 * i + 1]);
        ASSERT_EQ(knot.normals[i].z, mesh.normals[3 * i + 2]);
        ASSERT_EQ(knot.uvs[i].u, mesh.uvs[2 * i]);
        ASSERT_EQ(knot.uvs[i].v, mesh.uvs[2 * i + 1]);
    }
    for (int32_t f = 0; f < knot.faceCount; ++f) {
        const Face& face = knot.faces[f];
        ASSERT_EQ(face.cornerCount, 3);
        EXPECT_EQ(face.materialIndex, 0);
        for (int k = 0; k < 3; ++k) {
            // Position, normal and texture coordinate of a corner share one index, since the mesh
            // keeps all three per vertex.
            ASSERT_EQ(face.vertexIndices[k], int32_t(mesh.indices[3 * f + k])) << f;
            ASSERT_EQ(face.normalIndices[k], int32_t(mesh.indices[3 * f + k])) << f;
            ASSERT_EQ(face.uvIndices[k], int32_t(mesh.indices[3 * f + k])) << f;
        }
    }
    ASSERT_NE(scene->materials, nullptr);
    EXPECT_EQ(scene->materials->next, nullptr);
    const Material& material = *scene->materials;
    EXPECT_EQ(material.diffuse.red, kBenchMaterial.diffuse.red);
    EXPECT_EQ(material.diffuse.green, kBenchMaterial.diffuse.green);
    EXPECT_EQ(material.specular.blue, kBenchMaterial.specular.blue);
    // shininess2 holds a tenth of the exponent's natural logarithm: an exponent of 32 would be
    // stored as about 0.3466.
    EXPECT_NEAR(std::exp(10.0 * material.shininess2), kBenchMaterial.exponent, 1e-9);
    EXPECT_EQ(material.transparency, 0.0);
    EXPECT_EQ(material.maps[kMapDiffuse].fileName[0], '\0');
    EXPECT_EQ(scene->lights, nullptr);  // the runtime lights it with its own
    FreeScene(scene);
}

TEST(BenchScene, TheMappedLookIsTranslucentAndNamesItsMap) {
    // The mesh is a temporary that ends with this statement, so the scene has to live on without
    // it.
    Scene* scene = MakeBenchScene(MakeBenchMesh(5'000), BenchLook::mappedTranslucent);
    ASSERT_NE(scene, nullptr);
    EXPECT_NEAR(1 - scene->materials->transparency, kBenchOpacity, 1e-12);
    EXPECT_STREQ(scene->materials->maps[kMapDiffuse].fileName, kBenchMapName);
    FreeScene(scene);
}

TEST(BenchMap, TheFileHoldsTheTexelsBottomRowFirst) {
    const std::vector<uint8_t> texels = BenchMapTexels(), file = BenchMapFile();
    ASSERT_EQ(texels.size(), std::size_t{kBenchMapSide} * kBenchMapSide * 4);
    ASSERT_EQ(file.size(), 54 + std::size_t{kBenchMapSide} * kBenchMapSide * 3);
    // The inner row and column lie off the centre, so a mirrored picture would be read at other
    // texels than the ones expected.
    for (const int y : {0, kBenchMapSide / 3, kBenchMapSide - 1})
        for (const int x : {0, kBenchMapSide / 2 + 1, kBenchMapSide - 1}) {
            const uint8_t* t = &texels[(std::size_t(y) * kBenchMapSide + x) * 4];
            // Texel row y from the top is row kBenchMapSide - 1 - y of the file, so row 0 comes
            // last. The three colour bytes are in reverse order, and the texel's fourth byte has
            // no counterpart.
            const uint8_t* f = &file[54 + (std::size_t(kBenchMapSide - 1 - y) * kBenchMapSide + x) * 3];
            EXPECT_EQ(f[0], t[2]);
            EXPECT_EQ(f[1], t[1]);
            EXPECT_EQ(f[2], t[0]);
        }
}

// Memory running out at any allocation leaves no scene and nothing held
// (this test runs under the leak checker).
TEST(BenchScene, RunningOutOfMemoryAnywhereGivesNoSceneAndKeepsNothing) {
    const BenchMesh mesh = MakeBenchMesh(24);
    const std::size_t sites = failing_alloc::ForEachFailurePoint([&](bool failing) {
        Scene* scene = MakeBenchScene(mesh, BenchLook::plain);
        // Null is expected exactly when an allocation was refused; a scene returned with a part
        // missing would fail here. FreeScene ignores null, so one call serves both outcomes.
        EXPECT_EQ(scene == nullptr, failing);
        FreeScene(scene);
    });
    // The scene, its material, its mesh with three arrays and the face
    // array, and each face's three index arrays.
    EXPECT_EQ(sites, 7u + 3u * 24u);
}

}  // namespace
