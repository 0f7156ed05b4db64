// The shipped plug-in and runtime opening every corpus file for rendered
// pixels through the stand-in host: each picture shows the model, whole and
// near the middle of the document. Maps named as no file leave the picture
// as the material's colour alone makes it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/process/module_path.h"
#include "platform/host/session/host_session.h"
#include "tests/files/non_files.h"
#include "tests/render/corpus_cases.h"
#include "tests/render/obj_file_faces.h"
#include "tests/render/rendered_document.h"

namespace {

namespace fs = std::filesystem;

using Position = std::array<double, 3>;

bool Finite(const Position& p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// A face the runtime can draw: three corners or more, each at a finite
// position, and some area.
bool Drawable(const FileFaces& file, const std::vector<int64_t>& face) {
    if (face.size() < 3) return false;
    for (const int64_t index : face)
        if (!Finite(file.positions[std::size_t(index)])) return false;
    const Position& a = file.positions[std::size_t(face[0])];
    for (std::size_t k = 2; k < face.size(); ++k) {
        const Position& b = file.positions[std::size_t(face[k - 1])];
        const Position& c = file.positions[std::size_t(face[k])];
        const double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
        const double vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
        if (uy * vz - uz * vy != 0 || uz * vx - ux * vz != 0 || ux * vy - uy * vx != 0) return true;
    }
    return false;
}

// How wide the face is across its longest edge, the widest of its fan's
// triangles.
double Width(const FileFaces& file, const std::vector<int64_t>& face) {
    const Position& a = file.positions[std::size_t(face[0])];
    double widest = 0;
    for (std::size_t k = 2; k < face.size(); ++k) {
        const Position& b = file.positions[std::size_t(face[k - 1])];
        const Position& c = file.positions[std::size_t(face[k])];
        const double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
        const double vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
        const double area2 = std::hypot(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx);
        const double longest = std::max({std::hypot(ux, uy, uz), std::hypot(vx, vy, vz),
                                         std::hypot(c[0] - b[0], c[1] - b[1], c[2] - b[2])});
        if (longest > 0) widest = std::max(widest, area2 / longest);
    }
    return widest;
}

// The diagonal of the box around the file's finite positions.
double Diagonal(const FileFaces& file) {
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const Position& p : file.positions) {
        if (!Finite(p)) continue;
        for (int a = 0; a < 3; ++a) low[a] = std::min(low[a], p[a]), high[a] = std::max(high[a], p[a]);
    }
    return low[0] <= high[0] ? std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]) : 0;
}

struct Surfaces {
    bool any = false;       // some face has an area, a pixel wide or more
    bool allUsed = true;    // every position belongs to a face that can be drawn
};

// What the file itself holds, whatever its materials say: a file whose
// every material is wholly transparent still has faces to show.
Surfaces SurfacesOf(const fs::path& path) {
    const FileFaces file = ReadFileFaces(path);
    Surfaces surfaces;
    // The box's diagonal spans at most the picture's 1024 pixels.
    const double pixel = Diagonal(file) / 1024;
    std::vector<bool> used(file.positions.size(), false);
    for (const std::vector<int64_t>& face : file.faces) {
        if (!Drawable(file, face)) continue;
        surfaces.any = surfaces.any || Width(file, face) >= pixel;
        for (const int64_t index : face) used[std::size_t(index)] = true;
    }
    surfaces.allUsed = std::find(used.begin(), used.end(), false) == used.end();
    return surfaces;
}

class RenderedOpen : public ::testing::TestWithParam<fs::path> {};

TEST_P(RenderedOpen, ShowsTheModelWholeNearTheMiddle) {
    const fs::path& file = GetParam();
    SKIP_WITHOUT_CORPUS();
    standin::Document document;
    ASSERT_NO_FATAL_FAILURE(OpenForPixels(file, document));
    const Surfaces surfaces = SurfacesOf(file);
    if (!surfaces.any) GTEST_SKIP() << "the file holds no face with an area, a pixel wide";
    const Coverage c = CoverageOf(document);
    SCOPED_TRACE("drawn from (" + std::to_string(c.left) + ", " + std::to_string(c.top) + ") to (" +
                 std::to_string(c.right) + ", " + std::to_string(c.bottom) + ")");
    ASSERT_GT(c.pixels, 0) << "the picture is empty";
    // Whole: the model keeps clear of the document's edges.
    EXPECT_GT(c.left, 0);
    EXPECT_GT(c.top, 0);
    EXPECT_LT(c.right, 1023);
    EXPECT_LT(c.bottom, 1023);
    // Near the middle: the centre of what is drawn within a quarter of the
    // side, as a perspective view of the scene's box centred in the picture
    // draws its near side larger. The box is that of all positions, so
    // positions that no face shows move the faces off the middle.
    if (!surfaces.allUsed) return;
    EXPECT_NEAR((c.left + c.right) / 2.0, 511.5, 256.0);
    EXPECT_NEAR((c.top + c.bottom) / 2.0, 511.5, 256.0);
}

// The runtime reads the sample's texture through the plug-in's file opener,
// by the map's whole name: in a folder named outside Latin-1 the crate and
// the floor still wear it, and look otherwise without it.
TEST(RenderedSample, WearsItsTextureFromAFolderOfAnyName) {
    const fs::path folder = fs::temp_directory_path() / fs::path(u"still life \u03a9\u0416 " +
                                                                 std::u16string(1, u'0' + char16_t(GetCurrentProcessId() % 10)));
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* name : {"still_life.obj", "still_life.mtl", "crate.png"}) {
        fs::copy_file(fs::path(OBJFMT_EXAMPLES_DIR) / name, folder / name);
    }
    standin::Document textured, plain;
    OpenForPixels(folder / "still_life.obj", textured);
    fs::remove(folder / "crate.png");
    OpenForPixels(folder / "still_life.obj", plain);
    fs::remove_all(folder);
    ASSERT_FALSE(HasFatalFailure());

    // The same shapes in the same places, in other colours where the map lies.
    const Coverage withMap = CoverageOf(textured), withoutMap = CoverageOf(plain);
    EXPECT_EQ(withMap.pixels, withoutMap.pixels);
    int64_t differing = 0;
    for (std::size_t i = 0; i < textured.rgba.size(); i += 4) {
        differing += std::memcmp(&textured.rgba[i], &plain.rgba[i], 3) != 0 ? 1 : 0;
    }
    EXPECT_GT(differing, withMap.pixels / 4) << "of " << withMap.pixels << " pixels drawn";
}

// The whole open, host to runtime, of a square in a red material whose map
// is named as a device, a pipe or a folder: it answers success, with the
// picture that the material's colour gives without a map.
class RenderedMapNames : public ::testing::TestWithParam<std::string> {};

TEST_P(RenderedMapNames, OpenWithTheMaterialsColour) {
    const fs::path folder = fs::temp_directory_path() / ("rendered_map_names_" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    MakeNonFiles(folder);
    const auto write = [&](const char* name, const std::string& text) { std::ofstream(folder / name) << text; };
    write("model.obj", "mtllib model.mtl\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nusemtl red\nf 1 2 3 4\n");
    standin::Document plain, mapped;
    write("model.mtl", "newmtl red\nKd 1 0 0\n");
    OpenForPixels(folder / "model.obj", plain);
    write("model.mtl", "newmtl red\nKd 1 0 0\nmap_Kd " + GetParam() + "\n");
    OpenForPixels(folder / "model.obj", mapped);
    fs::remove_all(folder);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(CoverageOf(plain).pixels, 0);
    EXPECT_TRUE(mapped.rgba == plain.rgba) << "the picture differs from the material's colour alone";
}

INSTANTIATE_TEST_SUITE_P(NonFiles, RenderedMapNames, ::testing::ValuesIn(NonFileNames()), NonFileCaseName);

fs::path CurrentDirectory() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, path);
    return fs::path(std::wstring(path, length));
}

// A plug-in installed away from the host, opening a document whose folder,
// like the plug-in's and the current directory, holds a rt3d.dll that marks
// its loading: the picture still comes from the runtime beside the host.
TEST(RenderedDecoys, NoRuntimeButTheHostsIsLoaded) {
    const fs::path work = fs::temp_directory_path() / ("bridge_decoys_" + std::to_string(GetCurrentProcessId()));
    const fs::path bin = fs::path(standin::BesideExecutable(L""));
    fs::remove_all(work);
    for (const char* folder : {"plugin", "document", "cwd"}) {
        fs::create_directories(work / folder);
        fs::copy_file(OBJFMT_DECOY_RUNTIME, work / folder / "rt3d.dll");
    }
    for (const char* name : {"objformat.dll", "PLUGIN.dll"}) fs::copy_file(bin / name, work / "plugin" / name);
    for (const char* name : {"still_life.obj", "still_life.mtl", "crate.png"}) {
        fs::copy_file(fs::path(OBJFMT_EXAMPLES_DIR) / name, work / "document" / name);
    }
    const fs::path saved = CurrentDirectory();
    ASSERT_TRUE(SetCurrentDirectoryW((work / "cwd").c_str()));

    int64_t drawn = 0;
    {
        standin::SessionOptions options;
        options.renderPixels = true;
        standin::HostSession session(options);
        std::string reason;
        EXPECT_TRUE(session.LoadPlugin((work / "plugin" / "objformat.dll").wstring(), &reason)) << reason;
        EXPECT_TRUE(session.OpenDocument((work / "document" / "still_life.obj").wstring(), &reason)) << reason;
        EXPECT_EQ(session.Open().status, 0);
        drawn = CoverageOf(session.document()).pixels;
    }
    EXPECT_EQ(CurrentDirectory(), work / "cwd");
    SetCurrentDirectoryW(saved.c_str());
    for (const char* folder : {"plugin", "document", "cwd"}) {
        EXPECT_FALSE(fs::exists(work / folder / "rt3d.dll.loaded")) << "the decoy in " << folder << " was loaded";
    }
    EXPECT_GT(drawn, 0) << "the host's runtime drew nothing";
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Corpus, RenderedOpen, ::testing::ValuesIn(CorpusObjCases()), CorpusCaseName);

}  // namespace
