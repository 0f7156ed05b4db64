// What a picture must show for small scenes: which pixels a triangle covers
// and in what colour with how many levels of alpha along its edges, which
// faces are culled, which surface is in front (of stacked copies too) and
// what the camera's near and far distances keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "protocol/runtime_records.h"
#include "tests/platform/runtime/runtime_session.h"
#include "tests/platform/runtime/scene_builder.h"

namespace runtime_test {
namespace {

constexpr int kSide = 64;
constexpr double kDistance = 10;
// Beyond this distance from an edge (in pixels) no sample of a pixel lies
// on the edge's other side: the samples lie within it of the pixel's centre.
constexpr double kSampleReach = 0.45;

// Where LookAlongY(kDistance) puts a point of the plane y = 0.
struct PixelPoint {
    double x, y;
};
PixelPoint OnScreen(double x, double z) { return {kSide / 2 + kSide * x / kDistance, kSide / 2 - kSide * z / kDistance}; }

// How far inside the triangle (in pixels) a pixel's centre lies; below 0
// outside.
double Inside(const std::array<PixelPoint, 3>& t, int px, int py) {
    const double x = px + 0.5, y = py + 0.5;
    double least = 1e9;
    for (int k = 0; k < 3; ++k) {
        const PixelPoint a = t[k], b = t[(k + 1) % 3];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // Corners run clockwise on the screen (y down) for a front face.
        const double side = ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / length;
        least = std::min(least, -side);
    }
    return least;
}

// A triangle of the plane y = 0, counter-clockwise seen from -Y.
struct Triangle {
    Vec3 corner[3];
};
constexpr Triangle kFacingCamera{{{-2, 0, -1.5}, {2, 0, -1.5}, {0, 0, 2}}};

Mesh& AddTriangle(SceneBuilder& b, const Triangle& t, int32_t material, bool reversed = false) {
    Mesh& mesh = b.AddMesh({t.corner[0], t.corner[1], t.corner[2]});
    if (reversed)
        b.AddFace(mesh, {{0}, {2}, {1}}, material);
    else
        b.AddFace(mesh, {{0}, {1}, {2}}, material);
    return mesh;
}

TEST(Drawing, RedTriangleCoversItsPixelsInItsColour) {
    SceneBuilder b;
    b.AddMaterial({1, 0, 0});
    AddTriangle(b, kFacingCamera, 0);
    const std::array<PixelPoint, 3> onScreen = {OnScreen(-2, -1.5), OnScreen(2, -1.5), OnScreen(0, 2)};

    struct Case {
        const char* name;
        bool lit;
        int lowestRed, highestRed;
    };
    for (const Case& c : {Case{"unlit", false, 255, 255}, Case{"lit", true, 90, 255}}) {
        SCOPED_TRACE(c.name);
        Session s(&b.scene(), kSide, kSide);
        ASSERT_TRUE(s.loaded());
        s.LookAlongY(kDistance);
        if (!c.lit) s.Unlit();
        const Picture p = s.Render(kSide);
        // Pixels wholly inside are covered and of the material's colour;
        // those wholly outside untouched; the alpha of those on the edge adds
        // up to the triangle's area.
        double coverage = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const double inside = Inside(onScreen, x, y);
                const uint8_t* px = p.At(x, y);
                coverage += px[3] / 255.0;
                if (px[3] != 0) {
                    EXPECT_EQ(px[0], 0) << "blue at " << x << "," << y;
                    EXPECT_EQ(px[1], 0) << "green at " << x << "," << y;
                    EXPECT_GE(px[2], c.lowestRed) << x << "," << y;
                    EXPECT_LE(px[2], c.highestRed) << x << "," << y;
                }
                if (inside > kSampleReach) {
                    ASSERT_EQ(px[3], 255) << x << "," << y;
                } else if (inside < -kSampleReach) {
                    ASSERT_EQ(px[0] | px[1] | px[2] | px[3], 0) << "background at " << x << "," << y;
                }
            }
        // Half of 25.6 by 22.4 pixels.
        EXPECT_NEAR(coverage, 286.72, 3);
    }
}

// A square turned a little about the view axis: along its edges near
// vertical and near horizontal, the pixels' alpha takes each share of the
// `samples` samples a pixel (none to all), and no value between them. An
// edge that slides slowly across the pixels it crosses meets each sample
// row (or column) in turn, so with every sample on a row and a column of
// its own each partial share comes about equally often; a pattern whose
// samples share rows gives some shares only where the edge's slope splits
// a row, rarely.
void ExpectEveryShareOfTheSamplesAlongEdgesNearTheAxes(int samples) {
    constexpr double kTurn = 0.06, kHalf = 3.5;
    SceneBuilder b;
    b.AddMaterial({1, 0, 0});
    std::vector<Vec3> corners;
    for (const auto& [x, z] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{1, 1}, std::pair{-1, 1}})
        corners.push_back({kHalf * (x * std::cos(kTurn) - z * std::sin(kTurn)), 0,
                           kHalf * (x * std::sin(kTurn) + z * std::cos(kTurn))});
    b.AddQuad(b.AddMesh(corners), 0, 0);
    Session s(&b.scene(), kSide, kSide);
    ASSERT_TRUE(s.loaded());
    s.LookAlongY(kDistance);
    s.Unlit();
    const Picture p = s.Render(kSide);
    std::map<int, int> levels;
    for (int k = 0; k <= samples; ++k) levels[static_cast<int>(std::lround(k * 255.0 / samples))] = k;
    // Pixels of each alpha along the near-horizontal edges [0] and the
    // near-vertical ones [1].
    std::map<int, int> seen[2];
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int alpha = p.At(x, y)[3];
            ASSERT_EQ(levels.count(alpha), 1u) << "alpha " << alpha << " at " << x << "," << y;
            const double dx = x + 0.5 - kSide / 2, dy = y + 0.5 - kSide / 2;
            ++seen[std::fabs(dx) > std::fabs(dy)][alpha];
        }
    for (int edge = 0; edge < 2; ++edge) {
        SCOPED_TRACE(edge == 0 ? "edges near horizontal" : "edges near vertical");
        EXPECT_EQ(seen[edge].size(), levels.size());
        int partial = 0;
        for (const auto& [alpha, count] : seen[edge])
            if (alpha != 0 && alpha != 255) partial += count;
        // At least a quarter of an even share for each partial level: the
        // square's few edge pixels share them out unevenly (at 8 samples
        // from 6 to 18 of 80), a pattern of shared rows gives some of them
        // 2 or none.
        for (const auto& [alpha, k] : levels)
            if (k != 0 && k != samples)
                EXPECT_GE(seen[edge][alpha] * 4 * (samples - 1), partial) << k << " of " << samples << " samples";
    }
}

// The runtime ships at eight samples a pixel; a build at four is timed
// like for like against renderers that offer no more.
#if RT3D_SAMPLES == 8
TEST(Drawing, EdgesNearVerticalAndNearHorizontalGetNineLevelsOfAlpha) {
    ExpectEveryShareOfTheSamplesAlongEdgesNearTheAxes(8);
}
#else
TEST(Drawing, EdgesNearVerticalAndNearHorizontalGetFiveLevelsOfAlpha) {
    ExpectEveryShareOfTheSamplesAlongEdgesNearTheAxes(4);
}
#endif

TEST(Drawing, FacesSeenFromBehindAreDrawnOnlyWhenTwoSided) {
    struct Case {
        const char* name;
        bool twoSided, reversed, drawn;
    };
    const Case cases[] = {
        {"front, one-sided", false, false, true},
        {"back, one-sided", false, true, false},
        {"back, two-sided", true, true, true},
        {"front, two-sided", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneBuilder b;
        b.AddMaterial({0.2, 0.9, 0.3}, c.twoSided);
        AddTriangle(b, kFacingCamera, 0, c.reversed);
        Session s(&b.scene(), kSide, kSide);
        ASSERT_TRUE(s.loaded());
        s.LookAlongY(kDistance);
        const Picture p = s.Render(kSide);
        const PixelPoint centre = OnScreen(0, 0);
        EXPECT_EQ(p.Drawn(static_cast<int>(centre.x), static_cast<int>(centre.y)), c.drawn);
        if (c.drawn) {
            // Lit from the front whichever way the face winds.
            EXPECT_GT(p.At(static_cast<int>(centre.x), static_cast<int>(centre.y))[1], 100);
        }
    }
}

// Two quads of the same size, one nearer the camera, in either order of
// the scene's meshes: the nearer one shows where they overlap.
TEST(Drawing, NearerQuadHidesTheFartherOneInEitherOrder) {
    auto quad = [](double y, double shift) {
        return std::vector<Vec3>{{-1 + shift, y, -1}, {1 + shift, y, -1}, {1 + shift, y, 1}, {-1 + shift, y, 1}};
    };
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "near first" : "far first");
        SceneBuilder b;
        b.AddMaterial({0, 1, 0});  // near: green
        b.AddMaterial({1, 0, 0});  // far: red
        auto addNear = [&] { b.AddQuad(b.AddMesh(quad(-1, -0.5)), 0, 0); };
        auto addFar = [&] { b.AddQuad(b.AddMesh(quad(1, 0.5)), 0, 1); };
        if (nearFirst) {
            addNear();
            addFar();
        } else {
            addFar();
            addNear();
        }
        Session s(&b.scene(), kSide, kSide);
        ASSERT_TRUE(s.loaded());
        s.LookAlongY(kDistance);
        s.Unlit();
        const Picture p = s.Render(kSide);
        const uint8_t* overlap = p.At(kSide / 2, kSide / 2);
        EXPECT_EQ(overlap[1], 255);
        EXPECT_EQ(overlap[2], 0);
        // Far quad alone at its right edge (x = 1.4 in the scene, scaled by depth).
        const uint8_t* farOnly = p.At(kSide / 2 + static_cast<int>(kSide * 1.3 / 11), kSide / 2);
        EXPECT_EQ(farOnly[2], 255);
        EXPECT_EQ(farOnly[1], 0);
    }
}

// Many copies of one red triangle, alone or with a green one that lies
// nearer on the same rays (each corner halfway to the camera, so that both
// land on the same screen positions), before or after the copies: the
// copies draw as one, and the nearer one covers them wherever they are.
TEST(Drawing, StackedCopiesDrawAsOneAndANearerTriangleOnTheSameRaysHidesThem) {
    constexpr int kCopies = 40;
    // Camera at y = -kDistance: corners at y = 2 and their halfway points.
    const Vec3 far[3] = {{-3, 2, -2}, {3, 2, -2}, {0, 2, 3}};
    Vec3 near[3];
    for (int k = 0; k < 3; ++k) near[k] = {far[k].x / 2, (far[k].y - kDistance) / 2, far[k].z / 2};
    auto draw = [&](int copiesBefore, bool nearer, int copiesAfter) {
        SceneBuilder b;
        b.AddMaterial({1, 0, 0});
        b.AddMaterial({0, 1, 0});
        auto copies = [&](int count) {
            for (int k = 0; k < count; ++k) b.AddFace(b.AddMesh({far[0], far[1], far[2]}), {{0}, {1}, {2}}, 0);
        };
        copies(copiesBefore);
        if (nearer) b.AddFace(b.AddMesh({near[0], near[1], near[2]}), {{0}, {1}, {2}}, 1);
        copies(copiesAfter);
        Session s(&b.scene(), kSide, kSide);
        EXPECT_TRUE(s.loaded());
        s.LookAlongY(kDistance);
        s.Unlit();
        return s.Render(kSide);
    };
    const Picture red = draw(1, false, 0), green = draw(0, true, 0);
    EXPECT_EQ(red.At(kSide / 2, kSide / 2)[2], 255);
    EXPECT_EQ(green.At(kSide / 2, kSide / 2)[1], 255);
    struct Case {
        const char* name;
        int copiesBefore;
        bool nearer;
        int copiesAfter;
        const Picture& expected;
    };
    const Case cases[] = {
        {"copies alone", kCopies, false, 0, red},
        {"copies, then the nearer one", kCopies, true, 0, green},
        {"the nearer one, then copies", 0, true, kCopies, green},
        {"copies on both sides of the nearer one", kCopies, true, kCopies, green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(draw(c.copiesBefore, c.nearer, c.copiesAfter).bgra == c.expected.bgra);
    }
}

TEST(Drawing, NearAndFarDistancesKeepWhatLiesBetween) {
    struct Case {
        const char* name;
        double nearDistance, farDistance;
        bool drawn;
    };
    const Case cases[] = {
        {"between", 1, 100, true},
        {"beyond far", 1, 9, false},
        {"before near", 11, 100, false},
        {"far unusable", 1, -1, true},
        {"near unusable", -5, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneBuilder b;
        b.AddMaterial({1, 1, 1});
        AddTriangle(b, kFacingCamera, 0);
        Session s(&b.scene(), kSide, kSide);
        ASSERT_TRUE(s.loaded());
        s.LookAlongY(kDistance, c.nearDistance, c.farDistance);
        EXPECT_EQ(s.Render(kSide).Drawn(kSide / 2, kSide / 2), c.drawn);
    }
}

// A triangle reaching behind the camera is clipped at the near plane: what
// lies in front is drawn, the picture stays whole.
TEST(Drawing, TriangleThroughTheCameraPlaneIsClipped) {
    SceneBuilder b;
    b.AddMaterial({1, 1, 1});
    Mesh& floor = b.AddMesh({{-50, -100, -1}, {50, -100, -1}, {0, 100, -1}});
    b.AddFace(floor, {{0}, {1}, {2}}, 0);
    Session s(&b.scene(), kSide, kSide);
    ASSERT_TRUE(s.loaded());
    s.LookAlongY(kDistance);
    const Picture p = s.Render(kSide);
    // The floor below the horizon, nothing above it.
    EXPECT_TRUE(p.Drawn(kSide / 2, kSide - 1));
    EXPECT_TRUE(p.Drawn(kSide / 2, kSide / 2 + 2));
    EXPECT_FALSE(p.Drawn(kSide / 2, kSide / 2 - 2));
    EXPECT_FALSE(p.Drawn(kSide / 2, 0));
}

TEST(Drawing, WithoutAnySceneThePictureIsTransparent) {
    SceneBuilder b;
    Session s(&b.scene(), 40, 30);
    ASSERT_TRUE(s.loaded());
    const Picture p = s.Render(30);
    for (uint8_t byte : p.bgra) ASSERT_EQ(byte, 0);
}

}  // namespace
}  // namespace runtime_test

namespace runtime_test {
namespace {

// Without normals in the file, faces that meet at less than about 60
// degrees are smoothed across and sharper edges stay: a cube's faces are
// each of one shade, a sphere's shade changes gently from pixel to pixel.
TEST(Drawing, ComputedNormalsKeepACubeFlatAndASphereSmooth) {
    constexpr int kPicture = 96;
    SceneBuilder cubeScene;
    cubeScene.AddMaterial({0.8, 0.8, 0.8});
    Mesh& cube = cubeScene.AddMesh({{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1},
                                    {-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}});
    const int32_t sides[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    for (const auto& f : sides) cubeScene.AddFace(cube, {{f[0]}, {f[1]}, {f[2]}, {f[3]}}, 0);
    Session cubeSession(&cubeScene.scene(), kPicture, kPicture);
    ASSERT_TRUE(cubeSession.loaded());
    const Picture cubePicture = cubeSession.Render(kPicture);
    // The framing camera sees the front, the right side and the top; the
    // material has no highlight, so each face is lit evenly.
    std::map<uint32_t, int> shades;
    int drawn = 0;
    for (int y = 0; y < kPicture; ++y)
        for (int x = 0; x < kPicture; ++x)
            if (cubePicture.Drawn(x, y)) {
                const uint8_t* p = cubePicture.At(x, y);
                ++shades[p[0] | p[1] << 8 | p[2] << 16];
                ++drawn;
            }
    int inThreeShades = 0, counted = 0;
    std::vector<int> counts;
    for (const auto& [shade, count] : shades) counts.push_back(count);
    std::sort(counts.rbegin(), counts.rend());
    for (int k = 0; k < 3 && k < static_cast<int>(counts.size()); ++k, ++counted) inThreeShades += counts[k];
    EXPECT_EQ(counted, 3);
    EXPECT_GT(inThreeShades, drawn * 95 / 100) << "three faces, three shades";

    // A sphere of 48 x 24 quads; a file may also hold normals that none of
    // its faces uses, which must not stand in for computed ones.
    for (const bool unusedNormals : {false, true}) {
        SCOPED_TRACE(unusedNormals ? "normals no face uses" : "no normals");
        SceneBuilder sphereScene;
        sphereScene.AddMaterial({0.8, 0.8, 0.8});
        Mesh& ball = AddSphere(sphereScene, {0, 0, 0}, 1, 0);
        Vec3 unused[1] = {{0, 0, 1}};
        if (unusedNormals) {
            ball.normals = unused;
            ball.normalCount = 1;
        }
        Session sphereSession(&sphereScene.scene(), kPicture, kPicture);
        ASSERT_TRUE(sphereSession.loaded());
        const Picture sphere = sphereSession.Render(kPicture);
        // Away from the outline, where the normal turns slowly from pixel to
        // pixel; a faceted sphere would jump by some 20 levels at its edges.
        int left = kPicture, right = 0;
        for (int x = 0; x < kPicture; ++x)
            if (sphere.Drawn(x, kPicture / 2)) left = std::min(left, x), right = std::max(right, x);
        const double radius = (right - left) / 2.0, centre = (right + left) / 2.0;
        ASSERT_GT(radius, 10);
        int steepest = 0, lowest = 255, highest = 0;
        for (int y = 0; y < kPicture; ++y)
            for (int x = 0; x + 1 < kPicture; ++x)
                if (std::hypot(x - centre, y - kPicture / 2.0) < 0.6 * radius) {
                    steepest = std::max(steepest, std::abs(sphere.At(x, y)[1] - sphere.At(x + 1, y)[1]));
                    lowest = std::min<int>(lowest, sphere.At(x, y)[1]);
                    highest = std::max<int>(highest, sphere.At(x, y)[1]);
                }
        EXPECT_LE(steepest, 8) << "no facets";
        EXPECT_GT(highest - lowest, 40) << "shaded round, not flat";
    }
}

}  // namespace
}  // namespace runtime_test
