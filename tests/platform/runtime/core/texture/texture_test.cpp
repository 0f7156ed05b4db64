// Maps: decoded from each format, sampled with v up, mipmapped and
// wrapping, asked for by the name resolved against the document's folder,
// halved or refused beyond the size limits, reported once when they cannot
// be had, and let go when the picture runs out of memory with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <string>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include "platform/runtime/core/texture/map_loading.h"
#include "platform/runtime/core/texture/texture.h"
#include "platform/runtime/core/texture/texture_sampling.h"
#include "platform/runtime/instance/software_instance.h"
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

// A GIF of the four colours. Its LZW codes are 8 bits wide (a 128-colour
// table) and a clear code comes before every 64 texels, so that the
// decoder's table never grows to 9 bits: every code is one byte.
void Gif(std::vector<uint8_t>& out, const uint8_t* rgb) {
    const uint8_t header[] = {'G', 'I', 'F', '8', '9', 'a', kTexels, 0, kTexels, 0, 0xF6, 0, 0};
    out.insert(out.end(), std::begin(header), std::end(header));
    for (int i = 0; i < 128; ++i) {
        const Rgb8 c = kQuadrant[i % 4];
        out.insert(out.end(), {c.r, c.g, c.b});
    }
    const uint8_t image[] = {0x2C, 0, 0, 0, 0, kTexels, 0, kTexels, 0, 0, 7};
    out.insert(out.end(), std::begin(image), std::end(image));
    constexpr uint8_t kClear = 128, kEnd = 129;
    std::vector<uint8_t> codes;
    for (int i = 0; i < kTexels * kTexels; ++i) {
        if (i % 64 == 0) codes.push_back(kClear);
        for (uint8_t q = 0; q < 4; ++q) {
            const Rgb8 c = kQuadrant[q];
            if (rgb[3 * i] == c.r && rgb[3 * i + 1] == c.g && rgb[3 * i + 2] == c.b) codes.push_back(q);
        }
    }
    codes.push_back(kEnd);
    for (std::size_t at = 0; at < codes.size(); at += 255) {
        const std::size_t block = std::min<std::size_t>(255, codes.size() - at);
        out.push_back(static_cast<uint8_t>(block));
        out.insert(out.end(), codes.begin() + static_cast<std::ptrdiff_t>(at),
                   codes.begin() + static_cast<std::ptrdiff_t>(at + block));
    }
    out.insert(out.end(), {0, 0x3B});
}

// A run-length TGA of one colour (green, full by default), of any size up to 65535 a side,
// that is small whatever its size.
std::vector<uint8_t> PlainTga(int width, int height, uint8_t green = 255) {
    std::vector<uint8_t> f = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                              static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8), 24, 0x20};
    for (int64_t left = int64_t{width} * height; left > 0; left -= 128) {
        const int run = static_cast<int>(std::min<int64_t>(left, 128));
        f.insert(f.end(), {static_cast<uint8_t>(0x80 | (run - 1)), 0, green, 0});
    }
    return f;
}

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
    const Case cases[] = {{"png", Png, 8}, {"bmp", Bmp, 8}, {"tga", Tga, 8}, {"jpeg", Jpeg, 16}, {"gif", Gif, 8}};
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

// Maps up to the decoder's side limit are drawn; one texel more a side, or
// more than the decoding budget (the 16384 x 16384 RGB map that once
// emptied the picture), and the map is left out with a message that says
// why, instead of taking memory the picture needs.
TEST(Textures, MapsBeyondTheDecoderLimitsAreLeftOutAndSaidWhy) {
    struct Case {
        int width, height;
        const char16_t* why;  // null: drawn
    };
    constexpr int kSideLimit = rt3d::kMaxDecodedSide;
    // The tallest RGB map of the widest side that the budget still decodes.
    constexpr int kAtBudget = static_cast<int>(rt3d::kDecodeBudget / (2 * 3 * int64_t{kSideLimit}));
    static_assert(rt3d::kMaxKeptSide < kSideLimit);
    const Case cases[] = {{kSideLimit, 4, nullptr},
                          {kSideLimit + 1, 1, u"larger than"},
                          {1, kSideLimit + 1, u"larger than"},
                          {kSideLimit, kAtBudget + 1, u"MiB to decode"},
                          {kSideLimit, kSideLimit, u"MiB to decode"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        FileWorld world;
        world.files[std::u16string(kDocumentFolder) + u"big.tga"] = PlainTga(c.width, c.height);
        SceneBuilder b;
        b.AddMaterial({1, 1, 1}, true, "big.tga");
        AddTexturedSquare(b, 0);
        const Picture p = DrawUnlit(b, world);
        const uint8_t* px = p.At(kSide / 2, kSide / 2);
        if (c.why == nullptr) {
            EXPECT_TRUE(world.messages.empty());
            EXPECT_EQ(px[2], 0);
            EXPECT_EQ(px[1], 255);
        } else {
            ASSERT_EQ(world.messages.size(), 1u);
            EXPECT_NE(world.messages[0].find(c.why), std::u16string::npos);
            EXPECT_EQ(px[2], 255) << "the material's own white";
            EXPECT_EQ(px[1], 255);
            EXPECT_EQ(px[3], 255);
        }
    }
}

// The start of a PNG: its signature and header, no image data. Enough for
// the size check; decoding it fails.
std::vector<uint8_t> PngHeader(uint32_t width, uint32_t height, uint8_t bitDepth) {
    std::vector<uint8_t> f = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (const uint32_t side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) f.push_back(static_cast<uint8_t>(side >> shift));
    f.insert(f.end(), {bitDepth, 2, 0, 0, 0, 0, 0, 0, 0});  // RGB; the checksum, which is not checked
    return f;
}

// 16-bit samples take twice the decoder's memory: a map the budget decodes
// at 8 bits is over it at 16.
TEST(Textures, SixteenBitMapsCountTheirWiderSamplesAgainstTheBudget) {
    constexpr uint32_t kWidth = rt3d::kMaxDecodedSide;
    constexpr uint32_t kHeight = static_cast<uint32_t>(rt3d::kDecodeBudget / (2 * 3 * int64_t{kWidth}));
    rt3d::Texture t;
    for (const auto& [depth, expected] : {std::pair{uint8_t{8}, rt3d::DecodeResult::notAnImage},
                                          std::pair{uint8_t{16}, rt3d::DecodeResult::overBudget}}) {
        SCOPED_TRACE(depth);
        const std::vector<uint8_t> file = PngHeader(kWidth, kHeight, depth);
        EXPECT_EQ(rt3d::DecodeTexture(file.data(), file.size(), t), expected);
    }
}

// A map larger than a picture can use is kept halved to the largest level
// it can: averaged in linear light from the file's own channels, its alpha
// with it, and mip levels below it as for any map.
TEST(Textures, LargeMapsAreKeptHalvedInLinearLight) {
    constexpr int kWidth = rt3d::kMaxKeptSide * 2, kHeight = 2;
    const int mean = static_cast<int>(std::lround(255 * DisplayOfLinear(0.5)));
    for (int channels = 1; channels <= 4; ++channels) {
        SCOPED_TRACE(channels);
        const bool alpha = channels == 2 || channels == 4;
        // Grey checks, or red checks over full green and no blue; alpha 128.
        const bool colour = channels >= 3;
        const int expected[3] = {mean, colour ? 255 : mean, colour ? 0 : mean};
        std::vector<uint8_t> texels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t check = (x + y) % 2 != 0 ? 255 : 0;
                if (colour) texels.insert(texels.end(), {check, 255, 0});
                else texels.push_back(check);
                if (alpha) texels.push_back(128);
            }
        std::vector<uint8_t> file;
        stbi_write_png_to_func(Append, &file, kWidth, kHeight, channels, texels.data(), kWidth * channels);
        rt3d::Texture t;
        ASSERT_EQ(rt3d::DecodeTexture(file.data(), file.size(), t), rt3d::DecodeResult::decoded);
        ASSERT_EQ(t.levels[0].width, rt3d::kMaxKeptSide);
        ASSERT_EQ(t.levels[0].height, 1);
        EXPECT_EQ(t.levels.size(), 13u) << "4096 x 1 down to 1 x 1";
        EXPECT_EQ(t.translucent, alpha);
        for (int x = 0; x < t.levels[0].width; x += 511) {
            const uint8_t* texel = t.levels[0].rgba.data() + 4 * x;
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(texel[k], expected[k], 1) << x << " channel " << k;
            EXPECT_EQ(texel[3], alpha ? 128 : 255) << x;
        }
    }
}

// Seen small, a map of one-texel checks averages to its mean grey rather
// than breaking into dashes; seen large, its checks stay apart.
TEST(Textures, MipLevelsAverageWhatAPixelCovers) {
    constexpr int kChecks = 256;
    std::vector<uint8_t> rgb;
    for (int y = 0; y < kChecks; ++y)
        for (int x = 0; x < kChecks; ++x) {
            const uint8_t v = (x + y) % 2 != 0 ? 255 : 0;
            rgb.insert(rgb.end(), {v, v, v});
        }
    FileWorld world;
    stbi_write_png_to_func(Append, &world.files[std::u16string(kDocumentFolder) + u"checks.png"], kChecks, kChecks, 3,
                           rgb.data(), kChecks * 3);
    SceneBuilder b;
    b.AddMaterial({1, 1, 1}, true, "checks.png");
    AddTexturedSquare(b, 0);
    const Picture p = DrawUnlit(b, world);
    // The square spans pixels 19.2 to 44.8: ten texels a pixel.
    const int mean = static_cast<int>(std::lround(255 * DisplayOfLinear(0.5)));
    for (int y = 22; y < 42; y += 3)
        for (int x = 22; x < 42; x += 3) EXPECT_NEAR(p.At(x, y)[1], mean, 6) << x << "," << y;
}

// Texture coordinates repeat: past the last texel the first one follows,
// at the far edge as at the near one.
TEST(Textures, SamplingWrapsAtBothEdges) {
    rt3d::Texture t;
    t.levels.push_back({2, 1, {255, 0, 0, 255, 0, 0, 255, 255}});
    rt3d::BuildMipLevels(t);
    struct Case {
        float u;
        double red;  // the red texel's weight
    };
    // Texel centres at u 0.25 (red) and 0.75 (blue); halfway between the
    // blue one and the red one again at u 0 and 1.
    // A tenth of a texel (0.1 / width) inside either edge: 0.6 and 0.4.
    const Case cases[] = {{0.25f, 1},    {0.75f, 0},     {0.999f, 0.498},       {0.001f, 0.502},
                          {1.25f, 1},    {-0.75f, 1},    {2.75f, 0},            {-0.001f, 0.498},
                          {0.05f, 0.6f}, {-0.05f, 0.4f}, {1.05f, 0.6f},         {0.95f, 0.4f}};
    // Four points a call, a lane each.
    for (std::size_t first = 0; first < std::size(cases); first += 4) {
        const rt3d::Texels texels = rt3d::SampleTrilinear(
            t, rt3d::Lanes{cases[first].u, cases[first + 1].u, cases[first + 2].u, cases[first + 3].u},
            rt3d::Splat(0.5f), rt3d::Splat(1), rt3d::TexelValues::colour);
        for (int k = 0; k < 4; ++k) {
            const Case& c = cases[first + k];
            SCOPED_TRACE(c.u);
            EXPECT_NEAR(texels.red[k], LinearOfDisplay(c.red), 0.01);
            EXPECT_NEAR(texels.blue[k], LinearOfDisplay(1 - c.red), 0.01);
        }
    }
}

// A map seen at a slant: footprints 32 texels long along u and one texel
// along v, over bands of 8 texels, white and black by turns. Bands across
// the short axis keep their contrast (taps along the long axis, each from
// the level of its share of it, not the level of the whole length); bands
// across the long axis average to grey (the taps spread over its length).
TEST(Textures, SlantedFootprintsAreSampledAlongTheirLongAxis) {
    constexpr int kMap = 64, kBand = 8;
    struct Case {
        const char* name;
        bool bandsAlongU;  // texel (x, y) is white in the bands of x, else of y
        float u, v;  // a white band's middle, or where one ends (the taps then fall in the bands' middles)
        double linear;
    };
    const Case cases[] = {{"bands across the short axis", false, 0.5f, 1 - (kBand / 2.0f) / kMap, 1.0},
                          {"bands across the long axis", true, 0, 0.5f, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt3d::Texture t;
        rt3d::MipLevel first{kMap, kMap, {}};
        for (int y = 0; y < kMap; ++y)
            for (int x = 0; x < kMap; ++x) {
                const uint8_t value = ((c.bandsAlongU ? x : y) / kBand) % 2 == 0 ? 255 : 0;
                first.rgba.insert(first.rgba.end(), {value, value, value, 255});
            }
        t.levels.push_back(std::move(first));
        rt3d::BuildMipLevels(t);
        const rt3d::Footprints at{rt3d::Splat(c.u),
                                  rt3d::Splat(c.v),
                                  rt3d::Splat(32.0f / kMap),
                                  rt3d::Splat(0),
                                  rt3d::Splat(0),
                                  rt3d::Splat(1.0f / kMap),
                                  static_cast<float>(kMap),
                                  static_cast<float>(kMap)};
        const rt3d::Lanes green = rt3d::SampleFootprints(t, at, rt3d::TexelValues::colour).green;
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(green[k], c.linear, 0.1);
    }
}

// Four pixels are sampled at once, and the lanes take as many taps as the
// most slanted of them needs: a pixel's texels must still be what it alone
// would get, whatever pixels it is sampled beside. That holds for a pixel
// whose footprint is not known one way (a NaN, as a degenerate triangle's
// derivatives give), which takes one tap at its own point.
TEST(Textures, APixelsTexelsDoNotDependOnThePixelsBesideIt) {
    constexpr int kMap = 64;
    rt3d::Texture t;
    rt3d::MipLevel first{kMap, kMap, {}};
    for (int y = 0; y < kMap; ++y)
        for (int x = 0; x < kMap; ++x) {
            const auto value = static_cast<uint8_t>((x * 37 + y * 11) % 256);
            first.rgba.insert(first.rgba.end(), {value, uint8_t(255 - value), uint8_t(x * 4), 255});
        }
    t.levels.push_back(std::move(first));
    rt3d::BuildMipLevels(t);
    struct Case {
        const char* name;
        float uAcross, uDown;  // lane 0's
    };
    // Lane 0 twice as long along u as along v (two taps), or of no known
    // footprint down; the others as long along u as along v (one tap) or
    // eight times (the most taps).
    const float twice = 4.0f / kMap;
    const Case cases[] = {{"two taps", twice, 0}, {"unknown down", twice, std::numeric_limits<float>::quiet_NaN()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto lane0Beside = [&](float uAcross, float uDown) {
            const rt3d::Footprints at{rt3d::Lanes{0.3f, 0.6f, 0.1f, 0.8f},
                                      rt3d::Lanes{0.4f, 0.2f, 0.7f, 0.5f},
                                      rt3d::Lanes{c.uAcross, uAcross, uAcross, uAcross},
                                      rt3d::Splat(0),
                                      rt3d::Lanes{c.uDown, uDown, uDown, uDown},
                                      rt3d::Splat(2.0f / kMap),
                                      static_cast<float>(kMap),
                                      static_cast<float>(kMap)};
            const rt3d::Texels texels = rt3d::SampleFootprints(t, at, rt3d::TexelValues::colour);
            return std::array<float, 3>{texels.red[0], texels.green[0], texels.blue[0]};
        };
        const std::array<float, 3> alone = lane0Beside(c.uAcross, c.uDown);
        EXPECT_EQ(lane0Beside(2.0f / kMap, 0), alone) << "beside round footprints";
        EXPECT_EQ(lane0Beside(16.0f / kMap, 0), alone) << "beside long footprints";
    }
}

// Several white materials of one scene naming one map in as many
// spellings, its square drawn with the last: the file is decoded once, however many of
// them would take the maps past their budget if each were decoded anew.
TEST(Textures, AMapNamedInManySpellingsIsDecodedOnce) {
    constexpr int kMapSide = 2048;
    std::vector<uint8_t> rgb(static_cast<std::size_t>(kMapSide) * kMapSide * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) rgb[i + 1] = static_cast<uint8_t>(200 + i % 7);
    std::vector<uint8_t> png;
    stbi_write_png_to_func(Append, &png, kMapSide, kMapSide, 3, rgb.data(), kMapSide * 3);
    int64_t kept = 0;
    for (int side = kMapSide; side >= 1; side /= 2) kept += int64_t{side} * side * 4;
    const int spellings = static_cast<int>(rt3d::kMapsBudget / kept) + 2;
    FileWorld world;
    SceneBuilder b;
    std::string name = "big.png";
    for (int k = 0; k < spellings; ++k) {
        world.files[std::u16string(kDocumentFolder) + std::u16string(name.begin(), name.end())] = png;
        b.AddMaterial({1, 1, 1}, true, name);
        name = ".\\" + name;
    }
    AddTexturedSquare(b, spellings - 1);
    const Picture p = DrawUnlit(b, world);
    EXPECT_TRUE(world.messages.empty());
    EXPECT_EQ(world.opened.size(), static_cast<std::size_t>(spellings));
    const uint8_t* px = p.At(kSide / 2, kSide / 2);
    EXPECT_GE(px[1], 195) << "the map is drawn";
    EXPECT_LE(px[2], 8);
}

// Different maps that together hold more than the budget: those that fit
// are drawn; the first past it is treated as missing, and said so.
TEST(Textures, MapsPastTheScenesBudgetAreLeftOutAndSaidWhy) {
    constexpr int kMapSide = 4096;
    int64_t kept = 0;
    for (int side = kMapSide; side >= 1; side /= 2) kept += int64_t{side} * side * 4;
    const int fit = static_cast<int>(rt3d::kMapsBudget / kept);
    FileWorld world;
    SceneBuilder b;
    for (int k = 0; k <= fit; ++k) {
        const std::string name = "map" + std::to_string(k) + ".tga";
        world.files[std::u16string(kDocumentFolder) + std::u16string(name.begin(), name.end())] =
            PlainTga(kMapSide, kMapSide, static_cast<uint8_t>(200 + k));
        b.AddMaterial({1, 1, 1}, true, name);
    }
    // The first material's map on the left half, the last's on the right.
    Mesh& left = b.AddMesh({{-2, 0, -2}, {0, 0, -2}, {0, 0, 2}, {-2, 0, 2}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    b.AddQuad(left, 0, 0);
    Mesh& right = b.AddMesh({{0, 0, -2}, {2, 0, -2}, {2, 0, 2}, {0, 0, 2}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    b.AddQuad(right, 0, fit);
    const Picture p = DrawUnlit(b, world);
    ASSERT_EQ(world.messages.size(), 1u);
    const std::u16string& message = world.messages[0];
    const std::string last = "map" + std::to_string(fit) + ".tga";
    EXPECT_NE(message.find(std::u16string(last.begin(), last.end())), std::u16string::npos);
    const std::string budget = std::to_string(rt3d::kMapsBudget >> 20) + " MiB";
    EXPECT_NE(message.find(std::u16string(budget.begin(), budget.end())), std::u16string::npos);
    const uint8_t* drawn = p.At(kSide / 2 - 6, kSide / 2);
    EXPECT_GE(drawn[1], 195) << "the first map is drawn";
    EXPECT_LE(drawn[2], 8);
    const uint8_t* missing = p.At(kSide / 2 + 6, kSide / 2);
    EXPECT_EQ(missing[2], 255) << "the last keeps its colour";
}

// Running out of memory while drawing costs the maps, not the picture: the
// band is drawn again without them, and said so. A band that runs out even
// without them is left empty (not holding what the target held before) and
// said so, band by band.
TEST(Textures, ABandThatRunsOutOfMemoryIsDrawnWithoutItsMapsOrLeftEmptyAndSaidWhy) {
    constexpr int kBandRows = 16, kBands = kSide / kBandRows;
    const std::vector<uint8_t> texels = QuadrantTexels();
    const std::u16string mapPath = std::u16string(kDocumentFolder) + u"map.png";
    SceneBuilder b;
    b.AddMaterial({1, 1, 1}, true, "map.png");
    AddTexturedSquare(b, 0);
    const int red[2] = {25, 25};  // in the map's red quadrant
    // What drawing the square holds, drawn whole with its map and without.
    auto held = [&](bool withMap) {
        FileWorld world;
        if (withMap) Png(world.files[mapPath], texels.data());
        rt3d::SoftwareInstance instance(0);
        Session s(instance, &b.scene(), kSide, kSide, &world);
        s.LookAlongY(10);
        s.Unlit();
        const Picture p = s.Render(kBandRows);
        EXPECT_EQ(p.At(red[0], red[1])[1], withMap ? 0 : 255);
        return instance.DataBytes();
    };
    const std::size_t withMaps = held(true), withoutMaps = held(false);
    ASSERT_LT(withoutMaps, withMaps);

    struct Case {
        const char* name;
        std::size_t limit;
        bool drawn;
    };
    const Case cases[] = {{"out of memory with the maps", (withMaps + withoutMaps) / 2, true},
                          {"out of memory without them", withoutMaps - 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileWorld world;
        Png(world.files[mapPath], texels.data());
        rt3d::SoftwareInstance instance(0, c.limit);
        Session s(instance, &b.scene(), kSide, kSide, &world);
        s.LookAlongY(10);
        s.Unlit();
        const Picture p = s.Render(kBandRows);
        auto said = [&](const char16_t* text) {
            return std::count_if(world.messages.begin(), world.messages.end(),
                                 [&](const std::u16string& m) { return m.find(text) != std::u16string::npos; });
        };
        EXPECT_EQ(said(u"drawn without them"), 1);
        EXPECT_EQ(said(u"left empty"), c.drawn ? 0 : kBands);
        if (c.drawn) {
            const uint8_t* px = p.At(red[0], red[1]);
            EXPECT_EQ(px[0], 255) << "the material's own white";
            EXPECT_EQ(px[1], 255);
            EXPECT_EQ(px[2], 255);
            EXPECT_EQ(px[3], 255);
        } else {
            EXPECT_TRUE(std::all_of(p.bgra.begin(), p.bgra.end(), [](uint8_t v) { return v == 0; }));
        }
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
