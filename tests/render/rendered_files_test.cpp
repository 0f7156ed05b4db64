// Small files, each made to show one way in which real files came out
// invisible, flat or without their maps, opened whole for rendered pixels
// through the stand-in host with the shipped plug-in and runtime: what is
// covered, whether the map shows and whether the shading varies.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/render/rendered_document.h"

namespace fs = std::filesystem;

namespace {

// A folder of the test's own, removed with what it holds.
class Folder {
public:
    explicit Folder(const std::string& name)
        : root_(fs::temp_directory_path() / (name + "_" + std::to_string(GetCurrentProcessId()))) {
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~Folder() { fs::remove_all(root_); }

    fs::path Write(const std::string& name, const std::string& text) const {
        const fs::path path = root_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A `side` x `side` picture whose texels `texel` gives as RGBA.
    void WriteMap(const std::string& name, int32_t side, const std::function<uint32_t(int32_t, int32_t)>& texel) const {
        const fs::path path = root_ / name;
        fs::create_directories(path.parent_path());
        standin::Document map;
        map.columns = side;
        map.rows = side;
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x) {
                const uint32_t rgba = texel(x, y);
                for (int shift : {24, 16, 8, 0}) map.rgba.push_back(static_cast<uint8_t>(rgba >> shift));
            }
        std::string reason;
        ASSERT_TRUE(standin::WritePng(map, path.wstring(), &reason)) << reason;
    }
    standin::Document Open(const std::string& obj) const {
        standin::Document document;
        OpenForPixels(root_ / obj, document);
        return document;
    }

private:
    fs::path root_;
};

// A square facing the camera, with its texture spread over it once.
constexpr char kSquare[] =
    "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "usemtl m\n"
    "f 1/1 2/2 3/3 4/4\n";

std::string SquareWith(const std::string& library) { return "mtllib " + library + "\n" + kSquare; }

// How many pixels of two pictures of one size differ.
int64_t PixelsThatDiffer(const standin::Document& a, const standin::Document& b) {
    int64_t differing = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) differing += std::memcmp(&a.rgba[i], &b.rgba[i], 4) != 0;
    return differing;
}

// How far apart the brighter and the darker pixels that are wholly
// covered lie, in levels of 255: the 95th and the 5th percentile of their
// brightness.
int Spread(const standin::Document& d) {
    std::vector<int> levels;
    for (std::size_t i = 0; i < d.rgba.size(); i += 4) {
        if (d.rgba[i + 3] == 255) levels.push_back((d.rgba[i] + d.rgba[i + 1] + d.rgba[i + 2]) / 3);
    }
    if (levels.empty()) return -1;
    std::sort(levels.begin(), levels.end());
    return levels[levels.size() * 95 / 100] - levels[levels.size() * 5 / 100];
}

uint8_t AlphaInTheMiddle(const standin::Document& d) { return d.rgba[(std::size_t(512) * d.columns + 512) * 4 + 3]; }

// A lone Tr is the transparency, but never a whole one: exporters write
// "Tr 0" meaning nothing transparent and "Tr 1" meaning opaque.
TEST(RenderedFiles, ALoneTrNeverHidesTheModel) {
    const Folder folder("rendered_lone_tr");
    folder.Write("model.obj", SquareWith("model.mtl"));
    folder.Write("model.mtl", "newmtl m\nKd 1 0 0\n");
    const standin::Document opaque = folder.Open("model.obj");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(CoverageOf(opaque).pixels, 1024 * 1024 / 8);
    ASSERT_EQ(AlphaInTheMiddle(opaque), 255);
    for (const char* tr : {"Tr 0", "Tr 1", "Tr 1.5"}) {
        folder.Write("model.mtl", std::string("newmtl m\nKd 1 0 0\n") + tr + "\n");
        const standin::Document lone = folder.Open("model.obj");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(lone.rgba == opaque.rgba) << tr << ": " << PixelsThatDiffer(lone, opaque) << " pixels differ";
    }
    // Below 1 it is how transparent the material is.
    folder.Write("model.mtl", "newmtl m\nKd 1 0 0\nTr 0.25\n");
    const standin::Document translucent = folder.Open("model.obj");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(CoverageOf(translucent).pixels, CoverageOf(opaque).pixels);
    EXPECT_NEAR(AlphaInTheMiddle(translucent), 0.75 * 255, 2);
}

// A ball whose faces name no normal, with "vn" lines that no corner uses:
// drawn as the same ball without them, shaded round rather than flat.
TEST(RenderedFiles, NormalsThatNoFaceNamesLeaveTheShadingRound) {
    std::string positions, normals, faces;
    constexpr int kAround = 16, kUp = 8;
    constexpr double kPi = 3.14159265358979323846;
    for (int j = 0; j <= kUp; ++j)
        for (int i = 0; i < kAround; ++i) {
            const double up = kPi * j / kUp, around = 2 * kPi * i / kAround;
            positions += "v " + std::to_string(std::sin(up) * std::cos(around)) + " " + std::to_string(std::cos(up)) +
                         " " + std::to_string(std::sin(up) * std::sin(around)) + "\n";
            normals += "vn 0 1 0\n";
        }
    for (int j = 0; j < kUp; ++j)
        for (int i = 0; i < kAround; ++i) {
            const int a = j * kAround + i + 1, b = j * kAround + (i + 1) % kAround + 1;
            faces += "f " + std::to_string(a) + " " + std::to_string(a + kAround) + " " + std::to_string(b + kAround) +
                     " " + std::to_string(b) + "\n";
        }
    const Folder folder("rendered_unused_normals");
    const std::string material = "mtllib ball.mtl\nusemtl m\n";
    folder.Write("ball.mtl", "newmtl m\nKd 0.8 0.8 0.8\nKs 0 0 0\n");
    folder.Write("with.obj", material + positions + normals + faces);
    folder.Write("without.obj", material + positions + faces);
    const standin::Document with = folder.Open("with.obj"), without = folder.Open("without.obj");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(CoverageOf(without).pixels, 1024 * 1024 / 8);
    EXPECT_TRUE(with.rgba == without.rgba) << PixelsThatDiffer(with, without) << " pixels differ";
    EXPECT_GT(Spread(with), 60) << "the ball is shaded flat";
}

// The lower-case map keys that most exporters write show their maps as the
// keys of the other case do: a cut-out that takes away the left half, and
// bumps in stripes.
TEST(RenderedFiles, LowerCaseMapKeysShowTheirMaps) {
    const Folder folder("rendered_lower_case_keys");
    folder.Write("model.obj", SquareWith("model.mtl"));
    folder.WriteMap("cut.png", 16, [](int32_t x, int32_t) { return x < 8 ? 0xFFFFFF00u : 0xFFFFFFFFu; });
    folder.WriteMap("bumps.png", 64, [](int32_t x, int32_t) {
        const uint32_t grey = static_cast<uint32_t>(127.5 + 127.5 * std::sin(x * 3.14159265358979323846 / 4));
        return grey << 24 | grey << 16 | grey << 8 | 0xFFu;
    });
    const std::string material = "newmtl m\nKd 0.8 0.8 0.8\nKs 0 0 0\n";
    folder.Write("model.mtl", material);
    const standin::Document plain = folder.Open("model.obj");
    ASSERT_FALSE(HasFatalFailure());
    const Coverage whole = CoverageOf(plain);
    ASSERT_GT(whole.pixels, 1024 * 1024 / 8);

    const struct {
        const char* lower;
        const char* other;
        const char* map;
    } keys[] = {{"map_d", "map_D", "cut.png"}, {"map_bump", "map_Bump", "bumps.png"}};
    standin::Document drawn[2];
    for (int k = 0; k < 2; ++k) {
        folder.Write("model.mtl", material + keys[k].lower + " " + keys[k].map + "\n");
        drawn[k] = folder.Open("model.obj");
        folder.Write("model.mtl", material + keys[k].other + " " + keys[k].map + "\n");
        const standin::Document other = folder.Open("model.obj");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(drawn[k].rgba == other.rgba) << keys[k].lower << ": " << PixelsThatDiffer(drawn[k], other)
                                                 << " pixels differ from " << keys[k].other;
    }
    // The square is seen at a slant, so its halves cover about as much.
    EXPECT_NEAR(double(CoverageOf(drawn[0]).pixels) / double(whole.pixels), 0.5, 0.2) << "no cut-out";
    EXPECT_EQ(CoverageOf(drawn[1]).pixels, whole.pixels);
    EXPECT_GT(Spread(drawn[1]), Spread(plain) + 10) << "the bumps do not show";
}

// A map named beside a library in another folder, or by an absolute name
// from the author's machine, shows as the same map named beside the model.
TEST(RenderedFiles, MapsShowWhereTheirNamesLead) {
    const auto checker = [](int32_t x, int32_t y) { return ((x / 4 + y / 4) % 2 == 0) ? 0xFF0000FFu : 0x0000FFFFu; };
    const Folder folder("rendered_map_places");
    folder.Write("model.obj", SquareWith("model.mtl"));
    folder.Write("model.mtl", "newmtl m\nKd 1 1 1\n");
    const standin::Document plain = folder.Open("model.obj");
    folder.WriteMap("tex.png", 16, checker);
    folder.Write("model.mtl", "newmtl m\nKd 1 1 1\nmap_Kd tex.png\n");
    const standin::Document beside = folder.Open("model.obj");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(PixelsThatDiffer(beside, plain), CoverageOf(plain).pixels / 4) << "the map does not show";

    const struct {
        const char* library;
        const char* name;
        const char* map;
    } cases[] = {
        {"materials/box.mtl", "images/tex.png", "materials/images/tex.png"},
        {"model.mtl", "E:\\develop\\models\\table\\tex.png", "tex.png"},
        {"materials/box.mtl", "C:\\Users\\author\\tex.png", "materials/tex.png"},
    };
    for (const auto& c : cases) {
        const Folder place("rendered_map_place");
        place.Write("model.obj", SquareWith(c.library));
        place.Write(c.library, std::string("newmtl m\nKd 1 1 1\nmap_Kd ") + c.name + "\n");
        place.WriteMap(c.map, 16, checker);
        const standin::Document found = place.Open("model.obj");
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(found.rgba == beside.rgba)
            << c.library << " naming " << c.name << ": " << PixelsThatDiffer(found, beside) << " pixels differ";
    }
}

}  // namespace
