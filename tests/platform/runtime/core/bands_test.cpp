// An image is the same whichever way it is asked for: in bands of any
// height, on any number of threads, from a fresh instance or one that drew
// the previous band; and drawing never touches memory outside the target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "protocol/runtime_records.h"
#include "tests/platform/runtime/runtime_session.h"
#include "tests/platform/runtime/scene_builder.h"

namespace runtime_test {
namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 1100;

// A smooth sphere, a hard-edged box with a map, a mapped floor that
// reaches behind the camera, a translucent mapped sheet across the sphere
// and a fan of translucent sheets: smoothing, maps, clipping, blending and
// triangles on every tile edge. The floor, seen at a slant, is sampled
// along footprints that take more taps the farther they lie, so that
// pixels beside each other take different numbers of them.
struct BandScene {
    SceneBuilder b;
    FileWorld files;

    BandScene() {
        b.AddMaterial({0.8, 0.3, 0.2});
        Material& boxMaterial = b.AddMaterial({1, 1, 1}, false, "checker.bmp");
        boxMaterial.specular = {0.5, 0.5, 0.5};
        b.AddMaterial({0.3, 0.6, 0.9}, true, "checker.bmp");
        Material& sheetMaterial = b.AddMaterial({0.9, 0.9, 0.5}, true, "checker.bmp");
        sheetMaterial.transparency = 0.4;

        std::vector<Vec3> sphere;
        constexpr int kRings = 24, kSegments = 48;
        for (int r = 0; r <= kRings; ++r)
            for (int s = 0; s < kSegments; ++s) {
                const double theta = std::numbers::pi * r / kRings, phi = 2 * std::numbers::pi * s / kSegments;
                sphere.push_back({std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi) + 1, std::cos(theta)});
            }
        Mesh& ball = b.AddMesh(sphere);
        for (int r = 0; r < kRings; ++r)
            for (int s = 0; s < kSegments; ++s) {
                const int32_t a = r * kSegments + s, c = r * kSegments + (s + 1) % kSegments;
                b.AddFace(ball, {{a}, {a + kSegments}, {c + kSegments}, {c}}, 0);
            }

        Mesh& box = b.AddMesh({{-2.5, -1, -1}, {-1.5, -1, -1}, {-1.5, -1, 0}, {-2.5, -1, 0},
                               {-2.5, 0, -1}, {-1.5, 0, -1}, {-1.5, 0, 0}, {-2.5, 0, 0}},
                              {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
        const int32_t sides[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
        for (const auto& f : sides) b.AddFace(box, {{f[0], 0}, {f[1], 1}, {f[2], 2}, {f[3], 3}}, 1);

        Mesh& floor = b.AddMesh({{-40, -60, -1}, {40, -60, -1}, {0, 60, -1}}, {{0, 0}, {40, 0}, {20, 60}});
        b.AddFace(floor, {{0, 0}, {1, 1}, {2, 2}}, 2);

        Mesh& sheet = b.AddMesh({{-0.4, -0.5, -0.3}, {2, -0.2, -0.3}, {2, -0.2, 1.2}, {-0.4, -0.5, 1.2}},
                                {{0, 0}, {3, 0}, {3, 2}, {0, 2}});
        b.AddFace(sheet, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 3);

        // A fan of translucent sheets in the empty sky, crossing along one
        // line, each over the whole of tile (1, 4): more layers there than
        // one go of blending takes, fewer in a band of a few rows, and on
        // one side of the line the sheets lie in another order than their
        // corners' distances give.
        constexpr int32_t kFirstFanMaterial = 4;
        const Rgb fanColours[] = {{0.9, 0.1, 0.1}, {0.1, 0.8, 0.2}, {0.2, 0.3, 0.9}};
        for (const Rgb& colour : fanColours) b.AddMaterial(colour).transparency = 0.5;
        constexpr int kSheets = 24;
        std::vector<Vec3> sheets;
        for (int i = 0; i < kSheets; ++i) {
            const double slope = -0.5 + static_cast<double>(i) / (kSheets - 1);
            for (const auto& [x, z] : {std::pair{-2.0, 17.0}, {1.0, 17.0}, {1.0, 24.0}, {-2.0, 24.0}})
                sheets.push_back({x, slope * (x + 0.6), z});
        }
        Mesh& fan = b.AddMesh(sheets);
        for (int i = 0; i < kSheets; ++i) b.AddQuad(fan, 4 * i, kFirstFanMaterial + i % 3);

        std::vector<uint8_t> bmp = CheckerBmp();
        files.files[std::u16string(kDocumentFolder) + u"checker.bmp"] = bmp;
    }

    // An 8 x 8 checker of two colours as a 24-bit BMP.
    static std::vector<uint8_t> CheckerBmp() {
        constexpr int kSide = 8, kRow = kSide * 3, kPixels = kRow * kSide;
        std::vector<uint8_t> f(54 + kPixels, 0);
        auto put32 = [&](int at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
        f[0] = 'B';
        f[1] = 'M';
        put32(2, static_cast<uint32_t>(f.size()));
        put32(10, 54);
        put32(14, 40);
        put32(18, kSide);
        put32(22, kSide);
        f[26] = 1;
        f[28] = 24;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                uint8_t* p = &f[54 + y * kRow + x * 3];
                const bool dark = (x + y) % 2 != 0;
                p[0] = dark ? 40 : 230;
                p[1] = dark ? 120 : 200;
                p[2] = dark ? 30 : 250;
            }
        return f;
    }

    // The sphere's side as the framing camera shows it, moved in so that
    // the floor crosses the near plane.
    Session Open(int threads) {
        Session s(&b.scene(), kWidth, kHeight, threads, &files);
        EXPECT_TRUE(s.loaded());
        s.LookAlongY(6, 0.05, 200);
        return s;
    }
};

// Draws the band of `columns` x `rows` pixels from (left, top) alone and
// compares each of its rows with the whole image's.
::testing::AssertionResult BandMatches(Session& s, const Picture& whole, int left, int top, int columns, int rows) {
    std::vector<uint8_t> band(static_cast<std::size_t>(rows) * columns * 4);
    s.instance().SetViewport(nullptr, 0, 0, kWidth, kHeight, kWidth, kHeight, left, top, columns, rows);
    const RenderTarget target{columns, rows, columns * 4, band.data()};
    s.instance().RenderToMemory(&target);
    for (int y = 0; y < rows; ++y)
        if (std::memcmp(&band[static_cast<std::size_t>(y) * columns * 4], whole.At(left, top + y),
                        static_cast<std::size_t>(columns) * 4) != 0)
            return ::testing::AssertionFailure() << "row " << top + y;
    return ::testing::AssertionSuccess();
}

TEST(Bands, AnyBandHeightGivesTheImageDrawnAtOnce) {
    BandScene scene;
    const Picture whole = scene.Open(0).Render(kHeight);
    int drawn = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) drawn += whole.Drawn(x, y);
    ASSERT_GT(drawn, kWidth * kHeight / 4);
    EXPECT_TRUE(scene.files.messages.empty());
    for (int rows : {1, 7, 1024}) {
        SCOPED_TRACE(rows);
        EXPECT_EQ(scene.Open(0).Render(rows).bgra, whole.bgra);
    }
}

TEST(Bands, EachBandFromAFreshInstanceMatchesTheWholeImage) {
    BandScene scene;
    const Picture whole = scene.Open(0).Render(kHeight);
    constexpr int kRows = 300;
    for (int top = 0; top < kHeight; top += kRows) {
        SCOPED_TRACE(top);
        Session s = scene.Open(0);
        const int rows = std::min(kRows, kHeight - top);
        std::vector<uint8_t> band(static_cast<std::size_t>(rows) * kWidth * 4, 0xCD);
        s.instance().SetViewport(nullptr, 0, 0, kWidth, kHeight, kWidth, kHeight, 0, top, kWidth, rows);
        const RenderTarget target{kWidth, rows, kWidth * 4, band.data()};
        s.instance().RenderToMemory(&target);
        EXPECT_EQ(0, std::memcmp(band.data(), whole.At(0, top), band.size()));
    }
}

// Bands that start at another column group the pixels of each row
// differently (four at a time where they can be); every pixel stays as the
// whole image has it.
TEST(Bands, BandsStartingAtAnyColumnMatchTheWholeImage) {
    BandScene scene;
    const Picture whole = scene.Open(0).Render(kHeight);
    constexpr int kTop = 400, kRows = 200;
    for (int left : {1, 2, 3, 37}) {
        SCOPED_TRACE(left);
        Session s = scene.Open(0);
        EXPECT_TRUE(BandMatches(s, whole, left, kTop, kWidth - left, kRows));
    }
}

// Lights past what a float holds, by their colour or their multiplier: the
// band's grouping of pixels four at a time decided which points such a
// light left black, so each way of drawing gave other pixels.
TEST(Bands, LightsTooBrightForFloatsGiveOneImage) {
    struct Case {
        const char* name;
        Rgb colour;
        double multiplier;
    };
    const Case cases[] = {
        {"colour", {1e300, 0.5, 1e300}, 1},
        {"multiplier", {0.9, 0.1, 0.6}, 1e300},
        {"both at the float's limit", {3e38, 3e38, 3e38}, 3e38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BandScene scene;
        Light light{};
        light.position = {3, -4, 2};
        light.color = c.colour;
        light.multiplier = c.multiplier;
        scene.b.scene().lights = &light;
        const Picture whole = scene.Open(0).Render(kHeight);
        EXPECT_EQ(scene.Open(0).Render(7).bgra, whole.bgra);
        for (int left : {1, 3}) {
            Session s = scene.Open(0);
            EXPECT_TRUE(BandMatches(s, whole, left, 400, kWidth - left, 300)) << "from column " << left;
        }
    }
}

TEST(Bands, ThreadCountsGiveTheSamePicture) {
    BandScene scene;
    const Picture inline_ = scene.Open(0).Render(256);
    for (int threads : {1, 2, 5, 16}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(scene.Open(threads).Render(256).bgra, inline_.bgra);
    }
}

// A target with guard bytes on every side, narrower or shorter than the
// band: only its own pixels change.
TEST(Bands, DrawingStaysInsideTheTarget) {
    struct Case {
        const char* name;
        int columns, rows, padding;  // padding: bytes after each row
    };
    const Case cases[] = {
        {"exact", kWidth, 100, 0},
        {"padded rows", kWidth, 100, 12},
        {"narrower than the band", kWidth - 7, 100, 4},
        {"shorter than the band", kWidth, 40, 0},
        {"stride shorter than the columns", kWidth, 100, -40},
    };
    BandScene scene;
    const Picture whole = scene.Open(0).Render(kHeight);
    constexpr int kTop = 500, kBandRows = 100;
    constexpr uint8_t kGuard = 0xA5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s = scene.Open(3);
        const int stride = c.columns * 4 + c.padding;
        const int written = std::min(c.columns, stride / 4);
        constexpr int kBefore = 256;
        std::vector<uint8_t> memory(kBefore + static_cast<std::size_t>(stride) * c.rows + 256, kGuard);
        s.instance().SetViewport(nullptr, 0, 0, kWidth, kHeight, kWidth, kHeight, 0, kTop, kWidth, kBandRows);
        const RenderTarget target{c.columns, c.rows, stride, memory.data() + kBefore};
        s.instance().RenderToMemory(&target);
        for (std::size_t i = 0; i < memory.size(); ++i) {
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) - kBefore;
            const bool inside = at >= 0 && at < static_cast<std::ptrdiff_t>(stride) * c.rows && at % stride < written * 4;
            if (!inside) {
                ASSERT_EQ(memory[i], kGuard) << "byte " << at;
            } else {
                const int row = static_cast<int>(at / stride), column = static_cast<int>(at % stride) / 4;
                ASSERT_EQ(memory[i], whole.At(column, kTop + row)[at % 4]) << "row " << row << " column " << column;
            }
        }
    }
}

}  // namespace
}  // namespace runtime_test
