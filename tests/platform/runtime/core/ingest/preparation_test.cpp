// What the runtime makes of a mesh's faces before it draws them: polygons
// cut in their own plane, over positions close or far apart, normals
// computed across positions that the file repeats, many faces on one
// position, a scene with nothing to see, and the same scene prepared on any
// number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/core/ingest/scene_ingest.h"
#include "tests/platform/runtime/runtime_session.h"
#include "tests/platform/runtime/scene_builder.h"
#include "threads/worker_pool.h"

namespace runtime_test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSide = 128;
constexpr double kDistance = 10;

// The pixel that LookAlongY(kDistance) puts a point in.
const uint8_t* PixelAt(const Picture& p, const Vec3& at) {
    const double depth = kDistance + at.y;
    const int x = static_cast<int>(std::floor(kSide / 2 + kSide * at.x / depth));
    const int y = static_cast<int>(std::floor(kSide / 2 - kSide * at.z / depth));
    return p.At(x, y);
}

// A point of a polygon drawn in its own plane, which holds the Z axis and
// leans `turn` radians about it away from facing the camera.
struct PlanePoint {
    double across, up;
};
Vec3 InSpace(const PlanePoint& p, double turn) { return {p.across * std::cos(turn), p.across * std::sin(turn), p.up}; }

struct Polygon {
    const char* name;
    std::vector<PlanePoint> corners;  // the positions
    std::vector<int32_t> order;       // the face's corners, into `corners`
    std::vector<PlanePoint> inside, outside;
};

std::vector<PlanePoint> Around(double radius, int count, double from, double to) {
    std::vector<PlanePoint> points;
    for (int k = 0; k < count; ++k) {
        const double angle = from + (to - from) * k / count;
        points.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    return points;
}

// A ring as one polygon: around the outside, along a cut to the hole,
// around the hole the other way and back along the cut, with the corners
// at both ends of the cut named twice.
Polygon KeyholeRing() {
    constexpr int kSegments = 16;
    Polygon ring{"keyhole ring", Around(3, kSegments, 0, 2 * kPi), {}, {}, {}};
    for (const PlanePoint& p : Around(1.5, kSegments, 0, 2 * kPi)) ring.corners.push_back(p);
    for (int k = 0; k < kSegments; ++k) ring.order.push_back(k);
    ring.order.push_back(0);
    ring.order.push_back(kSegments);
    for (int k = kSegments - 1; k >= 1; --k) ring.order.push_back(kSegments + k);
    ring.order.push_back(kSegments);
    ring.inside = Around(2.25, 40, 0.05, 2 * kPi + 0.05);
    for (const double radius : {0.0, 0.6, 1.1}) {
        const std::vector<PlanePoint> hole = Around(radius, 12, 0.1, 2 * kPi + 0.1);
        ring.outside.insert(ring.outside.end(), hole.begin(), hole.end());
    }
    const std::vector<PlanePoint> beyond = Around(3.4, 24, 0.1, 2 * kPi + 0.1);
    ring.outside.insert(ring.outside.end(), beyond.begin(), beyond.end());
    return ring;
}

// A square with a notch cut into its right side, listed from a corner that
// does not see the whole of it.
Polygon NotchedSquare() {
    return {"notched square",
            {{1.08, -2}, {-2.92, -2}, {-2.92, 2}, {1.08, 2}, {-0.67, 0}},
            {0, 1, 2, 3, 4},
            {{-2, 0}, {-2, 1.6}, {-2, -1.6}, {0.6, 1.8}, {0.6, -1.8}, {-1, 0}},
            {{0.6, 0}, {0.9, 0.9}, {0.9, -0.9}, {1.5, 0}}};
}

// A concave polygon covers what lies inside it and nothing else, whichever
// way it is wound and however its plane leans.
TEST(Preparation, ConcavePolygonsCoverTheirInsideOnly) {
    for (const Polygon& polygon : {KeyholeRing(), NotchedSquare()})
        for (const double turn : {0.0, kPi / 3})
            for (const bool reversed : {false, true}) {
                SCOPED_TRACE(std::string(polygon.name) + (reversed ? ", reversed" : "") + ", turned " +
                             std::to_string(turn));
                SceneBuilder b;
                b.AddMaterial({0.8, 0.8, 0.8});
                std::vector<Vec3> positions;
                for (const PlanePoint& p : polygon.corners) positions.push_back(InSpace(p, turn));
                Mesh& mesh = b.AddMesh(positions);
                std::vector<Corner> corners;
                for (const int32_t k : polygon.order) corners.push_back({k});
                if (reversed) std::reverse(corners.begin(), corners.end());
                b.AddFace(mesh, corners, 0);
                Session s(&b.scene(), kSide, kSide);
                ASSERT_TRUE(s.loaded());
                s.LookAlongY(kDistance);
                const Picture p = s.Render(kSide);
                for (const PlanePoint& in : polygon.inside)
                    EXPECT_EQ(PixelAt(p, InSpace(in, turn))[3], 255) << "inside at " << in.across << ", " << in.up;
                for (const PlanePoint& out : polygon.outside)
                    EXPECT_EQ(PixelAt(p, InSpace(out, turn))[3], 0) << "outside at " << out.across << ", " << out.up;
            }
}

// A polygon whose corners name positions far apart in the mesh's arrays,
// their order hopping from one end to the other, draws as the same polygon
// over positions listed in its order: the work on a mesh's positions is cut
// into blocks of some thousands, and this face's corners lie in several.
TEST(Preparation, APolygonOverPositionsFarApartDrawsAsOneOverCloseOnes) {
    constexpr int32_t kSpread = 20000;
    for (const Polygon& polygon : {KeyholeRing(), NotchedSquare()}) {
        SCOPED_TRACE(polygon.name);
        auto drawn = [&](bool spread) {
            const auto n = static_cast<int32_t>(polygon.corners.size());
            auto index = [&](int32_t k) { return !spread ? k : (k % 2 == 0 ? k : kSpread - k); };
            std::vector<Vec3> positions(spread ? kSpread : n, Vec3{0, 0, 0});
            for (int32_t k = 0; k < n; ++k) positions[index(k)] = InSpace(polygon.corners[k], kPi / 5);
            SceneBuilder b;
            b.AddMaterial({0.8, 0.8, 0.8});
            Mesh& mesh = b.AddMesh(positions);
            std::vector<Corner> corners;
            for (const int32_t k : polygon.order) corners.push_back({index(k)});
            b.AddFace(mesh, corners, 0);
            Session s(&b.scene(), kSide, kSide, 4);
            EXPECT_TRUE(s.loaded());
            s.LookAlongY(kDistance);
            return s.Render(kSide);
        };
        const Picture close = drawn(false);
        int covered = 0;
        for (std::size_t i = 3; i < close.bgra.size(); i += 4) covered += close.bgra[i] == 255;
        ASSERT_GT(covered, kSide * kSide / 16);
        EXPECT_EQ(drawn(true).bgra, close.bgra);
    }
}

// A sphere of `rings` x `segments` quads (triangles at the poles) whose
// seam, the meridian that faces the camera, either has positions of its
// own (the same places under other indices, with texture coordinates that
// run from 0 to 1 around, as files with maps write it) or shares them.
void AddSeamedSphere(SceneBuilder& b, bool seamApart, int rings, int segments) {
    const int columns = seamApart ? segments + 1 : segments;
    std::vector<Vec3> points = {{0, 0, 3}, {0, 0, -3}};
    std::vector<Vec2> uvs = {{0.5, 1}, {0.5, 0}};
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < columns; ++s) {
            // The seam's own positions are the same places as its first, to the bit.
            const double theta = kPi * r / rings, phi = 2 * kPi * (s % segments) / segments - kPi / 2;
            points.push_back({3 * std::sin(theta) * std::cos(phi), 3 * std::sin(theta) * std::sin(phi), 3 * std::cos(theta)});
            uvs.push_back({static_cast<double>(s) / segments, 1 - static_cast<double>(r) / rings});
        }
    Mesh& ball = b.AddMesh(points, seamApart ? uvs : std::vector<Vec2>{});
    auto at = [&](int ring, int segment) {
        const int32_t index = 2 + (ring - 1) * columns + (seamApart ? segment : segment % segments);
        return Corner{index, seamApart ? index : -1};
    };
    const Corner top = {0, seamApart ? 0 : -1}, bottom = {1, seamApart ? 1 : -1};
    for (int s = 0; s < segments; ++s) {
        b.AddFace(ball, {top, at(1, s), at(1, s + 1)}, 0);
        for (int r = 1; r + 1 < rings; ++r) b.AddFace(ball, {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1)}, 0);
        b.AddFace(ball, {bottom, at(rings - 1, s + 1), at(rings - 1, s)}, 0);
    }
}

// A box whose faces either share the corners' positions or each have
// their own four.
void AddBoxOfFaces(SceneBuilder& b, bool facesApart) {
    const Vec3 corner[8] = {{-2, -2, -2}, {2, -2, -2}, {2, -2, 2}, {-2, -2, 2},
                            {-2, 2, -2},  {2, 2, -2},  {2, 2, 2},  {-2, 2, 2}};
    const int32_t sides[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    std::vector<Vec3> points;
    if (facesApart) {
        for (const auto& side : sides)
            for (const int32_t k : side) points.push_back(corner[k]);
    } else {
        points.assign(corner, corner + 8);
    }
    Mesh& box = b.AddMesh(points);
    for (int f = 0; f < 6; ++f) {
        auto index = [&](int k) { return Corner{facesApart ? 4 * f + k : sides[f][k]}; };
        b.AddFace(box, {index(0), index(1), index(2), index(3)}, 0);
    }
}

// The scene that `build` adds to, drawn by the framing camera or by
// LookAlongY(kDistance).
Picture Draw(const std::function<void(SceneBuilder&)>& build, bool alongY) {
    SceneBuilder b;
    b.AddMaterial({0.8, 0.8, 0.8});
    build(b);
    Session s(&b.scene(), kSide, kSide);
    EXPECT_TRUE(s.loaded());
    if (alongY) s.LookAlongY(kDistance);
    return s.Render(kSide);
}

// Computed normals do not part where the file repeats a position under
// another index: a sphere whose seam has positions of its own shades as
// the one that shares them, with no step along the seam; and faces that
// meet at a sharp edge stay apart however their positions are listed.
TEST(Preparation, RepeatedPositionsShadeAsSharedOnes) {
    struct Case {
        const char* name;
        std::function<void(SceneBuilder&, bool)> build;
        bool alongY;  // the sphere's seam faces -Y; the framing camera sees three sides of the box
    };
    const Case cases[] = {
        {"sphere with its seam apart", [](SceneBuilder& b, bool apart) { AddSeamedSphere(b, apart, 12, 24); }, true},
        {"box with its faces apart", [](SceneBuilder& b, bool apart) { AddBoxOfFaces(b, apart); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture shared = Draw([&](SceneBuilder& b) { c.build(b, false); }, c.alongY);
        const Picture apart = Draw([&](SceneBuilder& b) { c.build(b, true); }, c.alongY);
        int covered = 0, lowest = 255, highest = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (shared.At(x, y)[3] == 255) {
                    ++covered;
                    lowest = std::min<int>(lowest, shared.At(x, y)[1]);
                    highest = std::max<int>(highest, shared.At(x, y)[1]);
                }
        ASSERT_GT(covered, kSide * kSide / 8);
        // The lights keep a white box's faces near white, so its faces
        // differ by some 16 levels; a flat silhouette by none.
        ASSERT_GT(highest - lowest, 10) << "shaded, not flat";
        EXPECT_EQ(apart.bgra, shared.bgra);
    }
}

// 16,000 triangles on the same three positions, with texture coordinates
// of their own or none, are prepared (at a cost linear in their corners,
// which the scene preparation benchmark shows) and draw as one does.
TEST(Preparation, ManyFacesOnOnePositionDrawAsOne) {
    constexpr int kStacked = 16000;
    const std::vector<Vec3> triangle = {{-4, 0, -3}, {4, 0, -3}, {0, 0, 4}};
    const Picture one = Draw([&](SceneBuilder& b) { b.AddFace(b.AddMesh(triangle), {{0}, {1}, {2}}, 0); }, true);
    int covered = 0;
    for (std::size_t i = 3; i < one.bgra.size(); i += 4) covered += one.bgra[i] == 255;
    ASSERT_GT(covered, kSide * kSide / 8);
    for (const bool ownUvs : {false, true}) {
        SCOPED_TRACE(ownUvs ? "texture coordinates of their own" : "no texture coordinates");
        const Picture stacked = Draw(
            [&](SceneBuilder& b) {
                std::vector<Vec2> uvs;
                for (int k = 0; ownUvs && k < 3 * kStacked; ++k) uvs.push_back({k / (3.0 * kStacked), 0.5});
                Mesh& mesh = b.AddMesh(triangle, uvs);
                for (int32_t f = 0; f < kStacked; ++f) {
                    auto uv = [&](int32_t k) { return ownUvs ? 3 * f + k : -1; };
                    b.AddFace(mesh, {{0, uv(0)}, {1, uv(1)}, {2, uv(2)}}, 0);
                }
            },
            true);
        EXPECT_EQ(stacked.bgra, one.bgra);
    }
}

// A scene whose every face is wholly transparent is drawn opaque, and the
// runtime says why; beside an opaque material, a transparent one stays as
// the file has it.
TEST(Preparation, AWhollyTransparentSceneIsDrawnOpaqueAndSaysWhy) {
    struct Case {
        const char* name;
        double leftTransparency, rightTransparency;
        bool leftShown;
    };
    for (const Case& c : {Case{"every material at d 0", 1, 1, true}, Case{"one of two at d 0", 1, 0, false}}) {
        SCOPED_TRACE(c.name);
        SceneBuilder b;
        b.AddMaterial({0.9, 0.1, 0.1}).transparency = c.leftTransparency;
        b.AddMaterial({0.1, 0.9, 0.1}).transparency = c.rightTransparency;
        Mesh& mesh = b.AddMesh({{-4, 0, -2}, {-0.5, 0, -2}, {-0.5, 0, 2}, {-4, 0, 2},
                                {0.5, 0, -2}, {4, 0, -2}, {4, 0, 2}, {0.5, 0, 2}});
        b.AddQuad(mesh, 0, 0);
        b.AddQuad(mesh, 4, 1);
        FileWorld files;
        Session s(&b.scene(), kSide, kSide, 0, &files);
        ASSERT_TRUE(s.loaded());
        s.LookAlongY(kDistance);
        const Picture p = s.Render(kSide);
        const uint8_t* left = PixelAt(p, {-2.25, 0, 0});
        const uint8_t* right = PixelAt(p, {2.25, 0, 0});
        EXPECT_EQ(right[3], 255);
        EXPECT_GT(right[1], right[2]) << "green as its material";
        EXPECT_EQ(left[3], c.leftShown ? 255 : 0);
        if (c.leftShown) {
            EXPECT_GT(left[2], left[1]) << "red as its material";
        }
        int saidWhy = 0;
        for (const std::u16string& m : files.messages) saidWhy += m.find(u"transparent") != std::u16string::npos;
        EXPECT_EQ(saidWhy, c.leftShown ? 1 : 0);
    }
}

// Each triangle takes its face's material, or the default material (the
// one after the scene's) where the face names none the scene has, in faces
// of three corners and of four, over several blocks of faces each, with
// faces that cannot be drawn between them.
TEST(Preparation, EachTriangleTakesTheMaterialOfItsFace) {
    SceneBuilder b;
    constexpr int32_t kMaterials = 3;
    for (int32_t m = 0; m < kMaterials; ++m) b.AddMaterial({0.2 * m, 0.5, 0.5});
    constexpr int32_t kAcross = 100, kDown = 110;
    std::vector<Vec3> grid;
    for (int32_t y = 0; y <= kDown; ++y)
        for (int32_t x = 0; x <= kAcross; ++x) grid.push_back({double(x), double(y), 0});
    const auto at = [](int32_t x, int32_t y) { return y * (kAcross + 1) + x; };
    const auto vertexCount = static_cast<int32_t>(grid.size());
    // Runs of faces of one material, a run of ones the scene lacks among
    // them; every 1001st face names a position the mesh does not have.
    const auto materialOf = [](int32_t face) { return face / 777 % 4 == 3 ? 40 : face / 777 % 4; };
    std::vector<uint16_t> expected;
    for (const int32_t sides : {3, 4}) {
        Mesh& mesh = b.AddMesh(grid);
        int32_t face = 0;
        for (int32_t y = 0; y < kDown; ++y)
            for (int32_t x = 0; x < kAcross; ++x) {
                const std::vector<int32_t> quad = {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y + 1)};
                std::vector<std::vector<int32_t>> faces = {quad};
                if (sides == 3) faces = {{quad[0], quad[1], quad[2]}, {quad[0], quad[2], quad[3]}};
                for (std::vector<int32_t> corners : faces) {
                    const bool drawn = face % 1001 != 500;
                    if (!drawn) corners[1] = vertexCount + 5;
                    std::vector<Corner> named;
                    for (const int32_t c : corners) named.push_back({c});
                    const int32_t material = materialOf(face);
                    b.AddFace(mesh, named, material);
                    const auto drawnAs = static_cast<uint16_t>(material < kMaterials ? material : kMaterials);
                    if (drawn) expected.insert(expected.end(), sides - 2, drawnAs);
                    ++face;
                }
            }
        ASSERT_GT(face, 2 * 4096);
    }
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        WorkerPool pool(threads);
        rt3d::PreparedScene scene;
        rt3d::IngestScene(b.scene(), kDocumentFolder, pool, scene);
        ASSERT_EQ(scene.materialOf.size(), expected.size());
        std::size_t wrong = 0;
        for (std::size_t t = 0; t < expected.size(); ++t) wrong += scene.materialOf[t] != expected[t];
        EXPECT_EQ(wrong, 0u);
    }
}

template <typename T>
bool SameBytes(const rt3d::SceneArray<T>& a, const rt3d::SceneArray<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// Preparing a scene on any number of threads gives the same vertices,
// triangles and materials, bit for bit, and so the same picture. The scene
// has more positions and faces than one thread's share of them, concave
// polygons, repeated positions and faces with normals from the file.
TEST(Preparation, AnyThreadCountPreparesTheSameScene) {
    SceneBuilder b;
    b.AddMaterial({0.8, 0.6, 0.4});
    AddSeamedSphere(b, true, 96, 192);
    const Polygon ring = KeyholeRing();
    std::vector<Vec3> positions;
    for (const PlanePoint& p : ring.corners) positions.push_back(InSpace(p, 0.3));
    Mesh& flat = b.AddMesh(positions, {}, {{0, -1, 0}});
    std::vector<Corner> corners;
    for (const int32_t k : ring.order) corners.push_back({k, -1, 0});
    b.AddFace(flat, corners, 0);

    auto prepared = [&](int threads) {
        WorkerPool pool(threads);
        rt3d::PreparedScene scene;
        rt3d::IngestScene(b.scene(), kDocumentFolder, pool, scene);
        return scene;
    };
    const rt3d::PreparedScene alone = prepared(1);
    ASSERT_GT(alone.TriangleCount(), 30000u);
    const Picture inline_ = [&] {
        Session s(&b.scene(), kSide, kSide, 0);
        return s.Render(kSide);
    }();
    for (const int threads : {2, 5, 16}) {
        SCOPED_TRACE(threads);
        const rt3d::PreparedScene shared = prepared(threads);
        EXPECT_TRUE(SameBytes(shared.vertices, alone.vertices));
        EXPECT_TRUE(SameBytes(shared.indices, alone.indices));
        EXPECT_TRUE(SameBytes(shared.materialOf, alone.materialOf));
        Session s(&b.scene(), kSide, kSide, threads);
        EXPECT_EQ(s.Render(kSide).bgra, inline_.bgra);
    }
}

}  // namespace
}  // namespace runtime_test
