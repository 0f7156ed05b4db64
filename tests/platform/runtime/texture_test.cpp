// Diffuse maps: decoded from each format, sampled with v up, asked for by
// the name resolved against the document's folder, and reported once when
// they cannot be had.
#include <gtest/gtest.h>

#include <string>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include "tests/platform/runtime/runtime_session.h"
#include "tests/platform/runtime/scene_builder.h"

namespace runtime_test {
namespace {

constexpr int kSide = 64;
constexpr int kTexels = 16;

struct Rgb8 {
    uint8_t r, g, b;
};
// The map's quadrants as seen in the image: top left, top right, bottom
// left, bottom right.
constexpr Rgb8 kQuadrant[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

std::vector<uint8_t> QuadrantTexels() {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < kTexels; ++y)
        for (int x = 0; x < kTexels; ++x) {
            const Rgb8 c = kQuadrant[(y < kTexels / 2 ? 0 : 2) + (x < kTexels / 2 ? 0 : 1)];
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    return rgb;
}

void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

using Encoder = void (*)(std::vector<uint8_t>& out, const uint8_t* rgb);
void Png(std::vector<uint8_t>& out, const uint8_t* rgb) { stbi_write_png_to_func(Append, &out, kTexels, kTexels, 3, rgb, kTexels * 3); }
void Bmp(std::vector<uint8_t>& out, const uint8_t* rgb) { stbi_write_bmp_to_func(Append, &out, kTexels, kTexels, 3, rgb); }
void Tga(std::vector<uint8_t>& out, const uint8_t* rgb) { stbi_write_tga_to_func(Append, &out, kTexels, kTexels, 3, rgb); }
void Jpeg(std::vector<uint8_t>& out, const uint8_t* rgb) { stbi_write_jpg_to_func(Append, &out, kTexels, kTexels, 3, rgb, 100); }

// A square facing the camera, (-2, -2) to (2, 2) in x and z, whose uv run
// from (0, 0) at its lower left to (1, 1) at its upper right.
Mesh& AddTexturedSquare(SceneBuilder& b, int32_t material) {
    Mesh& m = b.AddMesh({{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    b.AddQuad(m, 0, material);
    return m;
}

Picture DrawUnlit(SceneBuilder& b, FileWorld& world) {
    Session s(&b.scene(), kSide, kSide, 0, &world);
    EXPECT_TRUE(s.loaded());
    s.LookAlongY(10);
    s.Unlit();
    return s.Render(kSide);
}

TEST(Textures, EachFormatShowsItsCornersWhereTheyBelong) {
    struct Case {
        const char* name;
        Encoder encode;
        int tolerance;
    };
    const Case cases[] = {{"png", Png, 8}, {"bmp", Bmp, 8}, {"tga", Tga, 8}, {"jpeg", Jpeg, 16}};
    const std::vector<uint8_t> texels = QuadrantTexels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string("map.") + c.name;
        FileWorld world;
        c.encode(world.files[std::u16string(kDocumentFolder) + std::u16string(file.begin(), file.end())], texels.data());
        SceneBuilder b;
        b.AddMaterial({1, 1, 1}, true, file);
        AddTexturedSquare(b, 0);
        const Picture p = DrawUnlit(b, world);
        EXPECT_TRUE(world.messages.empty());
        // The square spans pixels 19.2 to 44.8 both ways; sample the middle
        // of each quadrant.
        const int at[2] = {25, 38};
        for (int q = 0; q < 4; ++q) {
            const uint8_t* px = p.At(at[q % 2], at[q / 2]);
            SCOPED_TRACE(q);
            EXPECT_NEAR(px[2], kQuadrant[q].r, c.tolerance);
            EXPECT_NEAR(px[1], kQuadrant[q].g, c.tolerance);
            EXPECT_NEAR(px[0], kQuadrant[q].b, c.tolerance);
            EXPECT_EQ(px[3], 255);
        }
    }
}

TEST(Textures, AMapThatCannotBeHadKeepsTheColourAndIsReportedOnce) {
    struct Case {
        const char* name;
        bool present;  // the file exists, with bytes that are no image
        int materials;  // all naming the same map
    };
    const Case cases[] = {{"missing", false, 1}, {"not an image", true, 1}, {"missing, named twice", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileWorld world;
        const std::u16string path = std::u16string(kDocumentFolder) + u"maps\\wood.png";
        if (c.present) world.files[path] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
        SceneBuilder b;
        for (int m = 0; m < c.materials; ++m) b.AddMaterial({0, 0, 1}, true, "maps\\wood.png");
        AddTexturedSquare(b, c.materials - 1);
        const Picture p = DrawUnlit(b, world);
        ASSERT_EQ(world.messages.size(), 1u);
        EXPECT_NE(world.messages[0].find(path), std::u16string::npos);
        EXPECT_EQ(world.opened, std::vector<std::u16string>{path});
        const uint8_t* px = p.At(kSide / 2, kSide / 2);
        EXPECT_EQ(px[0], 255);
        EXPECT_EQ(px[1], 0);
        EXPECT_EQ(px[2], 0);
    }
}

TEST(Textures, AbsoluteMapNamesAreAskedForAsTheyStand) {
    FileWorld world;
    SceneBuilder b;
    b.AddMaterial({1, 1, 1}, true, "D:\\textures\\stone.png");
    AddTexturedSquare(b, 0);
    DrawUnlit(b, world);
    EXPECT_EQ(world.opened, std::vector<std::u16string>{u"D:\\textures\\stone.png"});
}

}  // namespace
}  // namespace runtime_test
