// How the picture looks: translucent surfaces over what lies behind them
// and over each other where they cross, highlights that stay faint when
// broad, within the exponents of material files, absent after `illum 1`,
// scaled by a specular map, the key's alone and widened where narrower than
// a pixel, both sides of a face lit, and models far from the origin drawn
// as if they were near it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "protocol/runtime_records.h"
#include "tests/platform/runtime/runtime_session.h"
#include "tests/platform/runtime/scene_builder.h"

namespace runtime_test {
namespace {

constexpr int kSide = 64;

// A square of the plane y = `y`, from -half to half in x and z, facing -Y,
// with uv from (0, 0) at its lower left to (1, 1) at its upper right.
void AddSquare(SceneBuilder& b, double y, double half, int32_t material) {
    Mesh& m = b.AddMesh({{-half, y, -half}, {half, y, -half}, {half, y, half}, {-half, y, half}},
                        {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    b.AddQuad(m, 0, material);
}

Picture DrawUnlit(SceneBuilder& b, FileWorld* files = nullptr) {
    Session s(&b.scene(), kSide, kSide, 0, files);
    EXPECT_TRUE(s.loaded());
    s.LookAlongY(10);
    s.Unlit();
    return s.Render(kSide);
}

uint8_t DisplayByte(double linear) { return static_cast<uint8_t>(std::lround(255 * DisplayOfLinear(linear))); }

// A half-translucent red square in front of an opaque blue one, or alone:
// blended in linear light whichever the scene lists first, and alone it
// covers the document half.
TEST(Translucency, ASurfaceBlendsOverWhatLiesBehindInEitherOrder) {
    struct Case {
        const char* name;
        bool behind, translucentFirst;
        uint8_t red, blue, alpha;
    };
    const uint8_t half = DisplayByte(0.5);
    const Case cases[] = {
        {"over blue, listed first", true, true, half, half, 255},
        {"over blue, listed last", true, false, half, half, 255},
        {"over nothing", false, true, 255, 0, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneBuilder b;
        Material& glass = b.AddMaterial({1, 0, 0});
        glass.transparency = 0.5;
        b.AddMaterial({0, 0, 1});
        if (c.translucentFirst) AddSquare(b, -1, 1, 0);
        if (c.behind) AddSquare(b, 0, 2, 1);
        if (!c.translucentFirst) AddSquare(b, -1, 1, 0);
        const Picture p = DrawUnlit(b);
        const uint8_t* centre = p.At(kSide / 2, kSide / 2);
        EXPECT_NEAR(centre[2], c.red, 1);
        EXPECT_EQ(centre[1], 0);
        EXPECT_NEAR(centre[0], c.blue, 1);
        EXPECT_NEAR(centre[3], c.alpha, 1);
    }
}

// A half-translucent red square in front of a half-translucent green one:
// the farther is blended first whichever the scene lists first, so the
// red one's share is twice the green one's.
TEST(Translucency, LayersBlendFarthestFirstInEitherOrder) {
    for (const bool redFirst : {true, false}) {
        SCOPED_TRACE(redFirst ? "red listed first" : "green listed first");
        SceneBuilder b;
        Material& red = b.AddMaterial({1, 0, 0});
        red.transparency = 0.5;
        Material& green = b.AddMaterial({0, 1, 0});
        green.transparency = 0.5;
        if (redFirst) AddSquare(b, -1, 1, 0);
        AddSquare(b, 0, 2, 1);
        if (!redFirst) AddSquare(b, -1, 1, 0);
        const Picture p = DrawUnlit(b);
        // 0.5 red over 0.25 green: 0.75 covered.
        const uint8_t* centre = p.At(kSide / 2, kSide / 2);
        EXPECT_NEAR(centre[2], DisplayByte(0.5 / 0.75), 1);
        EXPECT_NEAR(centre[1], DisplayByte(0.25 / 0.75), 1);
        EXPECT_EQ(centre[0], 0);
        EXPECT_NEAR(centre[3], 191, 1);
    }
}

// Two half-translucent squares that cross along the vertical line x = 0,
// the red one nearer left of it, the green one nearer right of it (each
// split into two triangles along a diagonal): on each side the nearer one
// is blended last, so the order switches where they cross.
TEST(Translucency, CrossingSurfacesSwitchOrderWhereTheyCross) {
    SceneBuilder b;
    for (const Rgb colour : {Rgb{1, 0, 0}, Rgb{0, 1, 0}}) b.AddMaterial(colour).transparency = 0.5;
    constexpr double kHalf = 3;
    for (const int32_t material : {0, 1}) {
        // y = x / 2 for the red one, y = -x / 2 for the green one.
        const double lean = material == 0 ? 0.5 : -0.5;
        b.AddQuad(b.AddMesh({{-kHalf, -lean * kHalf, -kHalf},
                             {kHalf, lean * kHalf, -kHalf},
                             {kHalf, lean * kHalf, kHalf},
                             {-kHalf, -lean * kHalf, kHalf}}),
                  0, material);
    }
    const Picture p = DrawUnlit(b);
    // 0.5 of the nearer over 0.25 of the farther: 0.75 covered.
    const uint8_t nearer = DisplayByte(0.5 / 0.75), farther = DisplayByte(0.25 / 0.75);
    // Pixels at least two columns from the crossing, well inside both.
    for (int dy = -12; dy <= 12; dy += 3)
        for (const int dx : {-14, -9, -5, -2, 2, 5, 9, 14}) {
            SCOPED_TRACE("pixel " + std::to_string(kSide / 2 + dx) + "," + std::to_string(kSide / 2 + dy));
            const uint8_t* px = p.At(kSide / 2 + dx, kSide / 2 + dy);
            EXPECT_NEAR(px[2], dx < 0 ? nearer : farther, 1);
            EXPECT_NEAR(px[1], dx < 0 ? farther : nearer, 1);
            EXPECT_EQ(px[0], 0);
            EXPECT_NEAR(px[3], 191, 1);
        }
}

// 4 x 1 maps: the diffuse map's alpha, an opacity map's grey, or an opacity
// map's alpha over black texels, is 0 over the square's left half and 1 over
// its right half.
TEST(Translucency, MapsDecideWhereASurfaceIsSeenThrough) {
    auto file = [](bool alpha, uint8_t red) {
        // An uncompressed 32-bit TGA, rows from the top.
        std::vector<uint8_t> f = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 1, 0, 32, 0x28};
        for (int x = 0; x < 4; ++x) {
            const uint8_t on = x < 2 ? 0 : 255;
            if (alpha)
                f.insert(f.end(), {0, 0, red, on});  // clear on the left
            else
                f.insert(f.end(), {on, on, on, 255});  // black on the left, white on the right
        }
        return f;
    };
    struct Case {
        const char* name;
        MapSlot slot;
        bool alpha;
        uint8_t red;
    };
    for (const Case& c : {Case{"diffuse map's alpha", kMapDiffuse, true, 255}, Case{"opacity map", kMapOpacity, false, 0},
                          Case{"opacity map's alpha over black texels", kMapOpacity, true, 0}}) {
        SCOPED_TRACE(c.name);
        FileWorld files;
        files.files[std::u16string(kDocumentFolder) + u"map.tga"] = file(c.alpha, c.red);
        SceneBuilder b;
        Material& front = b.AddMaterial({1, 0, 0});
        std::strcpy(front.maps[c.slot].fileName, "map.tga");
        b.AddMaterial({0, 0, 1});
        AddSquare(b, -1, 1, 0);
        AddSquare(b, 0, 2, 1);
        const Picture p = DrawUnlit(b, &files);
        EXPECT_TRUE(files.messages.empty());
        // The front square spans pixels 25.6 to 38.4; its texels' centres lie
        // at 27.2, 30.4, 33.6 and 36.8.
        const uint8_t* left = p.At(27, kSide / 2);
        const uint8_t* right = p.At(36, kSide / 2);
        EXPECT_LE(left[2], 8) << "the blue square shows through";
        EXPECT_GE(left[0], 247);
        EXPECT_GE(right[2], 247) << "the red square hides it";
        EXPECT_LE(right[0], 8);
        EXPECT_EQ(left[3], 255);
        EXPECT_EQ(right[3], 255);
    }
}

// The brightest the highlight makes a pixel, in linear light, over a grey
// sphere: the same sphere with and without Ks 1 under the default lights.
double BrightestHighlight(double ns) {
    Picture pictures[2];
    for (int k = 0; k < 2; ++k) {
        SceneBuilder b;
        Material& m = b.AddMaterial({0.5, 0.5, 0.5});
        m.specular = k == 0 ? Rgb{0, 0, 0} : Rgb{1, 1, 1};
        m.shininess2 = ns > 0 ? std::log(ns) / 10 : -std::numeric_limits<double>::infinity();
        AddSphere(b, {0, 0, 0}, 1, 0);
        Session s(&b.scene(), kSide, kSide);
        EXPECT_TRUE(s.loaded());
        pictures[k] = s.Render(kSide);
    }
    double brightest = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (pictures[0].At(x, y)[3] == 255)
                brightest = std::max(brightest, LinearOfDisplay(pictures[1].At(x, y)[1] / 255.0) -
                                                    LinearOfDisplay(pictures[0].At(x, y)[1] / 255.0));
    return brightest;
}

TEST(Highlights, ABroadHighlightIsAFaintOneAndANarrowOneBright) {
    EXPECT_LT(BrightestHighlight(0), 0.15) << "Ns 0 must not wash the colour out";
    EXPECT_LT(BrightestHighlight(1), 0.15);
    EXPECT_GT(BrightestHighlight(200), 0.5);
}

// The highlight a picture shows: per pixel, the green channel in linear
// light less that of the same scene drawn without highlights.
std::vector<double> HighlightOf(const Picture& shiny, const Picture& matte) {
    std::vector<double> h;
    for (int y = 0; y < shiny.height; ++y)
        for (int x = 0; x < shiny.width; ++x)
            h.push_back(LinearOfDisplay(shiny.At(x, y)[1] / 255.0) - LinearOfDisplay(matte.At(x, y)[1] / 255.0));
    return h;
}

double Largest(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

// The square of side 4 at the origin that faces the halfway direction
// between the key light and the camera when the camera looks along +Y from
// (0, -10, 0) (see Session::LookAlongY): its middle shows the key's
// highlight. uv run over it from 0 to 1.
void AddSquareFacingTheKey(SceneBuilder& b, int32_t material) {
    // The key, from the camera's upper left and in front: right -0.55, up
    // 0.6, towards the camera 0.58, which along -Y is (-0.55, -0.58, 0.6).
    const double key[3] = {-0.55, -0.58, 0.6}, viewer[3] = {0, -1, 0};
    const double keyLength = std::sqrt(key[0] * key[0] + key[1] * key[1] + key[2] * key[2]);
    double h[3];
    for (int a = 0; a < 3; ++a) h[a] = key[a] / keyLength + viewer[a];
    const double hLength = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    for (double& c : h) c /= hLength;
    // Two directions across it: one level (h x Z), then h x that.
    double r[3] = {h[1], -h[0], 0};
    const double rLength = std::hypot(r[0], r[1]);
    for (double& c : r) c /= rLength;
    const double u[3] = {h[1] * r[2] - h[2] * r[1], h[2] * r[0] - h[0] * r[2], h[0] * r[1] - h[1] * r[0]};
    auto at = [&](double a, double b) {
        return Vec3{2 * (a * r[0] + b * u[0]), 2 * (a * r[1] + b * u[1]), 2 * (a * r[2] + b * u[2])};
    };
    // Counter-clockwise seen from h's side: r, then u, with r x u = h.
    Mesh& m = b.AddMesh({at(-1, -1), at(1, -1), at(1, 1), at(-1, 1)}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    b.AddQuad(m, 0, material);
}

// The square facing the key with a grey material that `shine` may change,
// drawn lit from the camera of LookAlongY(10).
Picture KeyHighlightPicture(const std::function<void(Material&)>& shine, FileWorld* files = nullptr) {
    SceneBuilder b;
    Material& m = b.AddMaterial({0.5, 0.5, 0.5});
    m.specular = {0, 0, 0};
    shine(m);
    AddSquareFacingTheKey(b, 0);
    Session s(&b.scene(), kSide, kSide, 0, files);
    EXPECT_TRUE(s.loaded());
    s.LookAlongY(10);
    return s.Render(kSide);
}

TEST(Highlights, ExponentsStopAtTheLargestAMaterialFileGives) {
    const Picture matte = KeyHighlightPicture([](Material&) {});
    auto shiny = [](double shininess2) {
        return KeyHighlightPicture([shininess2](Material& m) {
            m.specular = {0.1, 0.1, 0.1};
            m.shininess2 = shininess2;
        });
    };
    const std::vector<double> atLargest = HighlightOf(shiny(std::log(1000.0) / 10), matte);
    EXPECT_GT(Largest(atLargest), 0.02) << "Ns 1000 shows a highlight";
    // The reader's old initial value (an exponent of e^10) and beyond.
    for (double beyond : {1.0, 2.0}) {
        SCOPED_TRACE(beyond);
        const std::vector<double> h = HighlightOf(shiny(beyond), matte);
        for (std::size_t i = 0; i < h.size(); ++i) ASSERT_NEAR(h[i], atLargest[i], 0.005) << "pixel " << i;
    }
}

// `illum 1` leaves shininess 0: no highlight, whatever Ks and Ns say.
TEST(Highlights, NoneWhereShininessIsZero) {
    const Picture matte = KeyHighlightPicture([](Material&) {});
    for (double shininess : {0.2, 0.0}) {
        SCOPED_TRACE(shininess);
        const std::vector<double> h = HighlightOf(KeyHighlightPicture([shininess](Material& m) {
                                                      m.specular = {1, 1, 1};
                                                      m.shininess = shininess;
                                                      m.shininess2 = std::log(100.0) / 10;
                                                  }),
                                                  matte);
        if (shininess > 0)
            EXPECT_GT(Largest(h), 0.1);
        else
            EXPECT_EQ(Largest(h), 0);
    }
}

// A specular map scales Ks: white leaves the highlight as Ks alone gives it.
TEST(Highlights, AWhiteSpecularMapKeepsTheHighlightOfKs) {
    FileWorld files;
    files.files[std::u16string(kDocumentFolder) + u"white.tga"] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                   1, 0, 1, 0, 24, 0x20, 255, 255, 255};
    const Picture matte = KeyHighlightPicture([](Material&) {});
    auto ks = [](Material& m) {
        m.specular = {0.2, 0.2, 0.2};
        m.shininess2 = std::log(50.0) / 10;
    };
    const std::vector<double> plain = HighlightOf(KeyHighlightPicture(ks), matte);
    const std::vector<double> mapped = HighlightOf(KeyHighlightPicture(
                                                       [&ks](Material& m) {
                                                           ks(m);
                                                           std::strcpy(m.maps[kMapSpecular].fileName, "white.tga");
                                                       },
                                                       &files),
                                                   matte);
    EXPECT_TRUE(files.messages.empty());
    EXPECT_GT(Largest(plain), 0.02) << "Ks 0.2 shows a highlight";
    for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_NEAR(mapped[i], plain[i], 0.005) << "pixel " << i;
}

// A sphere's highlights, Ks 1 less Ks 0, in lighting mode `mode` (1 the
// key light alone, 2 the key and the fill), seen from LookAlongY(10), the
// sphere's centre moved by `shift` along x.
std::vector<double> SphereHighlight(int32_t mode, double ns, double radius = 1, double shift = 0) {
    Picture pictures[2];
    for (int k = 0; k < 2; ++k) {
        SceneBuilder b;
        Material& m = b.AddMaterial({0.5, 0.5, 0.5});
        m.specular = k == 0 ? Rgb{0, 0, 0} : Rgb{1, 1, 1};
        m.shininess2 = std::log(ns) / 10;
        AddSphere(b, {shift, 0, 0}, radius, 0, 48, 96);
        Session s(&b.scene(), kSide, kSide);
        EXPECT_TRUE(s.loaded());
        s.LookAlongY(10);
        s.Set(kPropertyLightingMode, &mode);
        pictures[k] = s.Render(kSide);
    }
    return HighlightOf(pictures[1], pictures[0]);
}

TEST(Highlights, TheFillLightGivesNoneOfItsOwn) {
    const std::vector<double> key = SphereHighlight(1, 200);
    const std::vector<double> both = SphereHighlight(2, 200);
    EXPECT_GT(Largest(key), 0.3);
    // Within a few steps of the bytes: the fill's diffuse light takes the
    // brightest pixels closer to white, where a step is wider.
    for (std::size_t i = 0; i < key.size(); ++i) ASSERT_NEAR(both[i], key[i], 0.02) << "pixel " << i;
}

// A highlight narrower than a pixel (Ns 1000 on a sphere some six pixels
// across) is widened to the pixel rather than caught by some of its
// samples and missed by others: the light it adds to the picture stays
// about the same wherever the sphere lies among the pixels.
TEST(Highlights, NarrowerThanAPixelTheyDoNotSparkle) {
    std::vector<double> sums;
    for (int eighths = 0; eighths < 8; ++eighths) {
        const std::vector<double> h = SphereHighlight(1, 1000, 0.5, eighths / 8.0 * 10 / kSide);
        double sum = 0;
        for (double v : h) sum += std::max(v, 0.0);
        sums.push_back(sum);
    }
    const double least = *std::min_element(sums.begin(), sums.end());
    const double most = *std::max_element(sums.begin(), sums.end());
    EXPECT_GT(least, 0.1);
    EXPECT_LT(most, 1.25 * least);
}

// A square facing the camera by its corners' order or not, with the file's
// normals towards the camera or away from it: lit alike every way.
TEST(Lighting, BothSidesOfAFaceAreLit) {
    struct Case {
        const char* name;
        bool reversed;  // wound clockwise seen from the camera
        double normalY;
    };
    const Case cases[] = {{"facing, normals towards", false, -1},
                          {"facing, normals away", false, 1},
                          {"reversed, normals towards", true, -1},
                          {"reversed, normals away", true, 1}};
    int reference = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneBuilder b;
        b.AddMaterial({0.8, 0.8, 0.8});
        Mesh& m = b.AddMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {}, {{0, c.normalY, 0}});
        if (c.reversed)
            b.AddFace(m, {{0, -1, 0}, {3, -1, 0}, {2, -1, 0}, {1, -1, 0}}, 0);
        else
            b.AddFace(m, {{0, -1, 0}, {1, -1, 0}, {2, -1, 0}, {3, -1, 0}}, 0);
        Session s(&b.scene(), kSide, kSide);
        ASSERT_TRUE(s.loaded());
        s.LookAlongY(10);
        const Picture p = s.Render(kSide);
        const int green = p.At(kSide / 2, kSide / 2)[1];
        EXPECT_GT(green, 120) << "lit, not black";
        if (reference < 0) reference = green;
        EXPECT_NEAR(green, reference, 1);
    }
}

// A model whose positions lie millions of units out, as survey data do,
// looks as it does at the origin: its centre is taken off before its
// positions become floats.
TEST(Precision, AModelFarFromTheOriginLooksAsItDoesNearIt) {
    Picture pictures[2];
    const Vec3 centres[2] = {{0, 0, 0}, {5e6, -3e6, 2e6}};
    for (int k = 0; k < 2; ++k) {
        SceneBuilder b;
        b.AddMaterial({0.8, 0.6, 0.4});
        AddSphere(b, centres[k], 1, 0);
        Session s(&b.scene(), kSide, kSide);
        ASSERT_TRUE(s.loaded());
        pictures[k] = s.Render(kSide);
    }
    int drawn = 0, differing = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            drawn += pictures[0].Drawn(x, y);
            for (int c = 0; c < 4; ++c) {
                if (std::abs(pictures[0].At(x, y)[c] - pictures[1].At(x, y)[c]) > 2) {
                    ++differing;
                    break;
                }
            }
        }
    ASSERT_GT(drawn, kSide * kSide / 5);
    EXPECT_LE(differing, drawn / 100);
}

}  // namespace
}  // namespace runtime_test
