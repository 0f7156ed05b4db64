// Small scenes drawn whole and compared with the pictures kept under
// tests/platform/runtime/goldens: a tolerance lets the 32-bit and the native
// build differ by rounding, while a change of lighting, coverage, blending,
// sampling or framing breaks it. scripts/goldens writes the pictures again
// (OBJFMT_WRITE_GOLDENS=1); nothing else does.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include "tests/platform/runtime/runtime_session.h"
#include "tests/platform/runtime/scene_builder.h"

namespace runtime_test {
namespace {

constexpr int kWidth = 128, kHeight = 96;

// A pixel counts as changed when a channel moves by more than this; a
// picture fails when more than kChangedShare of its pixels change or its
// channels move by more than kMeanShift on average.
constexpr int kChannelTolerance = 24;
constexpr double kChangedShare = 0.005;
constexpr double kMeanShift = 1.0;

void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// A PNG of side x side texels, each (red, green, blue, alpha) as `texel`
// gives it for (x, y), rows from the top.
std::vector<uint8_t> Png(int side, const std::function<std::array<uint8_t, 4>(int, int)>& texel) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const std::array<uint8_t, 4> t = texel(x, y);
            rgba.insert(rgba.end(), t.begin(), t.end());
        }
    std::vector<uint8_t> png;
    stbi_write_png_to_func(Append, &png, side, side, 4, rgba.data(), side * 4);
    return png;
}

std::vector<uint8_t> Checker() {
    return Png(64, [](int x, int y) -> std::array<uint8_t, 4> {
        const bool light = (x / 8 + y / 8) % 2 == 0;
        return {light ? uint8_t(235) : uint8_t(40), light ? uint8_t(220) : uint8_t(60), light ? uint8_t(200) : uint8_t(120), 255};
    });
}

void SetMap(Material& m, MapSlot slot, const char* name) { std::strncpy(m.maps[slot].fileName, name, kMapFileNameSize - 1); }

// A square of the plane y = `y` facing -Y, from `low` to `high` in x and z,
// with uv 0 to 1 over it.
void AddSquare(SceneBuilder& b, double y, double low, double high, int32_t material) {
    Mesh& m = b.AddMesh({{low, y, low}, {high, y, low}, {high, y, high}, {low, y, high}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    b.AddQuad(m, 0, material);
}

struct GoldenScene {
    const char* name;
    // Fills the scene and its files; answers the camera distance along Y
    // (LookAlongY), or 0 for the framing camera.
    std::function<double(SceneBuilder&, FileWorld&)> build;
};

const GoldenScene kScenes[] = {
    {"textured_floor_mipmapped",
     [](SceneBuilder& b, FileWorld& files) {
         files.files[std::u16string(kDocumentFolder) + u"checker.png"] = Checker();
         Material& m = b.AddMaterial({1, 1, 1}, true, "checker.png");
         m.maps[kMapDiffuse].uScale = m.maps[kMapDiffuse].vScale = 12;
         Mesh& floor = b.AddMesh({{-8, -3, -1}, {8, -3, -1}, {8, 60, -1}, {-8, 60, -1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
         b.AddQuad(floor, 0, 0);
         return 5.0;
     }},
    {"translucent_over_opaque",
     [](SceneBuilder& b, FileWorld& files) {
         files.files[std::u16string(kDocumentFolder) + u"checker.png"] = Checker();
         b.AddMaterial({1, 1, 1}, true, "checker.png");
         Material& glass = b.AddMaterial({0.2, 0.8, 0.3});
         glass.transparency = 0.55;
         glass.specular = {0.6, 0.6, 0.6};
         // A disc cut out of a square by its map's alpha.
         files.files[std::u16string(kDocumentFolder) + u"disc.png"] = Png(32, [](int x, int y) -> std::array<uint8_t, 4> {
             const bool inside = std::hypot(x - 15.5, y - 15.5) < 12;
             return {250, 120, 40, inside ? uint8_t(255) : uint8_t(0)};
         });
         b.AddMaterial({1, 1, 1}, true, "disc.png");
         AddSquare(b, 0, -2, 2, 0);
         AddSquare(b, -1, -1.6, 0.4, 1);
         AddSquare(b, -0.5, -0.2, 1.8, 2);
         return 9.0;
     }},
    {"lit_sphere",
     [](SceneBuilder& b, FileWorld&) {
         Material& m = b.AddMaterial({0.85, 0.45, 0.15});
         m.specular = {0.5, 0.5, 0.5};
         m.shininess2 = std::log(60.0) / 10;
         AddSphere(b, {0, 0, 0}, 1, 0, 32, 64);
         return 0.0;
     }},
    {"edge_on_thin_triangle",
     [](SceneBuilder& b, FileWorld&) {
         b.AddMaterial({0.9, 0.9, 0.9});
         // Nearly edge-on: a sliver well under a pixel wide, and a needle.
         Mesh& m = b.AddMesh({{-3, 0, -0.6}, {3, 0.5, -0.55}, {3, -0.5, -0.57}, {-2.5, 0, 0.9}, {2.5, 0, 1.6}, {2.5, 0, 1.63}});
         b.AddFace(m, {{0}, {1}, {2}}, 0);
         b.AddFace(m, {{3}, {4}, {5}}, 0);
         return 8.0;
     }},
    {"cube_without_normals",
     [](SceneBuilder& b, FileWorld&) {
         Material& m = b.AddMaterial({0.3, 0.55, 0.85});
         m.specular = {0.3, 0.3, 0.3};
         AddBox(b, {-1, -1, -1}, {1, 1, 1}, 0);
         return 0.0;
     }},
    {"bump_mapped_quad",
     [](SceneBuilder& b, FileWorld& files) {
         files.files[std::u16string(kDocumentFolder) + u"rings.png"] = Png(64, [](int x, int y) -> std::array<uint8_t, 4> {
             const double r = std::hypot(x - 31.5, y - 31.5);
             const auto h = static_cast<uint8_t>(127.5 + 127.5 * std::cos(r * 0.6));
             return {h, h, h, 255};
         });
         Material& m = b.AddMaterial({0.75, 0.75, 0.7});
         m.specular = {0.4, 0.4, 0.4};
         SetMap(m, kMapBump, "rings.png");
         AddSquare(b, 0, -2, 2, 0);
         return 7.0;
     }},
    {"far_from_origin",
     [](SceneBuilder& b, FileWorld&) {
         b.AddMaterial({0.8, 0.7, 0.5});
         b.AddMaterial({0.4, 0.6, 0.3});
         const Vec3 at{5.2e6, -3.1e6, 1.7e6};
         AddSphere(b, {at.x - 0.8, at.y, at.z}, 0.7, 0, 24, 48);
         AddBox(b, {at.x + 0.2, at.y - 0.6, at.z - 0.7}, {at.x + 1.4, at.y + 0.6, at.z + 0.5}, 1);
         return 0.0;
     }},
};

// Names the scene in the test's messages.
void PrintTo(const GoldenScene& g, std::ostream* out) { *out << g.name; }

std::string GoldenPath(const char* name) { return std::string(OBJFMT_GOLDEN_DIR) + "/" + name + ".png"; }

Picture Draw(const GoldenScene& g) {
    SceneBuilder b;
    FileWorld files;
    const double distance = g.build(b, files);
    Session s(&b.scene(), kWidth, kHeight, 2, &files);
    EXPECT_TRUE(s.loaded());
    EXPECT_TRUE(files.messages.empty());
    if (distance > 0) s.LookAlongY(distance);
    return s.Render(40);
}

class Golden : public ::testing::TestWithParam<GoldenScene> {};

TEST_P(Golden, MatchesItsKeptPicture) {
    const GoldenScene& g = GetParam();
    const Picture p = Draw(g);
    std::vector<uint8_t> rgba(p.bgra.size());
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = p.bgra[i + 2];
        rgba[i + 1] = p.bgra[i + 1];
        rgba[i + 2] = p.bgra[i];
        rgba[i + 3] = p.bgra[i + 3];
    }
    const std::string path = GoldenPath(g.name);
    const char* write = std::getenv("OBJFMT_WRITE_GOLDENS");
    if (write != nullptr && std::strcmp(write, "1") == 0) {
        ASSERT_NE(stbi_write_png(path.c_str(), kWidth, kHeight, 4, rgba.data(), kWidth * 4), 0) << path;
        std::printf("wrote %s\n", path.c_str());
        return;
    }
    int width = 0, height = 0, channels = 0;
    stbi_uc* kept = stbi_load(path.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(kept, nullptr) << "no picture at " << path << " (scripts/goldens writes it)";
    const std::vector<uint8_t> golden(kept, kept + std::size_t(width) * height * 4);
    stbi_image_free(kept);
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    int changed = 0;
    double shift = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        int most = 0;
        for (int c = 0; c < 4; ++c) {
            const int d = std::abs(rgba[i + c] - golden[i + c]);
            most = std::max(most, d);
            shift += d;
        }
        changed += most > kChannelTolerance;
    }
    const double pixels = double(kWidth) * kHeight;
    EXPECT_LE(changed, kChangedShare * pixels) << "pixels changed beyond the tolerance";
    EXPECT_LE(shift / (4 * pixels), kMeanShift) << "mean shift of a channel";
}

INSTANTIATE_TEST_SUITE_P(Scenes, Golden, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<GoldenScene>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace runtime_test
