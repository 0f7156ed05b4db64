// The shipped plug-in and runtime opening every corpus file for rendered
// pixels through the stand-in host: each picture shows the model, whole and
// near the middle of the document. Maps named as no file leave the picture
// as the material's colour alone makes it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/host_session.h"
#include "platform/host/module_path.h"
#include "reader/obj_reader.h"
#include "scene/scene.h"
#include "tests/files/non_files.h"
#include "tests/reader/test_files.h"
#include "tests/render/corpus_cases.h"

namespace {

namespace fs = std::filesystem;

// Where the pixels with any coverage lie, by their alpha.
struct Coverage {
    int64_t pixels = 0;
    int32_t left = 0, top = 0, right = -1, bottom = -1;  // inclusive
};

Coverage CoverageOf(const standin::Document& document) {
    Coverage c;
    c.left = document.columns;
    c.top = document.rows;
    for (int32_t y = 0; y < document.rows; ++y) {
        for (int32_t x = 0; x < document.columns; ++x) {
            if (document.rgba[(std::size_t(y) * document.columns + x) * 4 + 3] == 0) continue;
            ++c.pixels;
            c.left = std::min(c.left, x);
            c.right = std::max(c.right, x);
            c.top = std::min(c.top, y);
            c.bottom = std::max(c.bottom, y);
        }
    }
    return c;
}

// A face the runtime can draw: three corners or more, each naming a finite
// position of its mesh, and some area.
bool Drawable(const Mesh& mesh, const Face& face) {
    if (face.cornerCount < 3 || face.vertexIndices == nullptr) return false;
    for (int32_t k = 0; k < face.cornerCount; ++k) {
        const int32_t index = face.vertexIndices[k];
        if (index < 0 || index >= mesh.vertexCount) return false;
        const Vec3& p = mesh.vertices[index];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    }
    const Vec3& a = mesh.vertices[face.vertexIndices[0]];
    for (int32_t k = 2; k < face.cornerCount; ++k) {
        const Vec3& b = mesh.vertices[face.vertexIndices[k - 1]];
        const Vec3& c = mesh.vertices[face.vertexIndices[k]];
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        if (uy * vz - uz * vy != 0 || uz * vx - ux * vz != 0 || ux * vy - uy * vx != 0) return true;
    }
    return false;
}

// How wide the face is across its longest edge, the widest of its fan's
// triangles.
double Width(const Mesh& mesh, const Face& face) {
    const Vec3& a = mesh.vertices[face.vertexIndices[0]];
    double widest = 0;
    for (int32_t k = 2; k < face.cornerCount; ++k) {
        const Vec3& b = mesh.vertices[face.vertexIndices[k - 1]];
        const Vec3& c = mesh.vertices[face.vertexIndices[k]];
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        const double area2 = std::hypot(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx);
        const double longest = std::max({std::hypot(ux, uy, uz), std::hypot(vx, vy, vz),
                                         std::hypot(c.x - b.x, c.y - b.y, c.z - b.z)});
        if (longest > 0) widest = std::max(widest, area2 / longest);
    }
    return widest;
}

// The diagonal of the box around the scene's finite positions.
double Diagonal(const Scene& scene) {
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const Mesh* mesh = scene.meshes; mesh != nullptr; mesh = mesh->next)
        for (int32_t i = 0; i < mesh->vertexCount; ++i) {
            const double p[3] = {mesh->vertices[i].x, mesh->vertices[i].y, mesh->vertices[i].z};
            if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
            for (int a = 0; a < 3; ++a) low[a] = std::min(low[a], p[a]), high[a] = std::max(high[a], p[a]);
        }
    return low[0] <= high[0] ? std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]) : 0;
}

// Whether the face's material lets it be seen: a wholly transparent one
// shows nothing.
bool Seen(const Scene& scene, const Face& face) {
    int32_t index = 0;
    for (const Material* m = scene.materials; m != nullptr; m = m->next, ++index)
        if (index == face.materialIndex) return m->transparency < 1;
    return true;
}

struct Surfaces {
    bool any = false;       // some face can be seen, a pixel wide or more
    bool allUsed = true;    // every position belongs to a face that can be drawn
};

Surfaces SurfacesOf(const fs::path& file) {
    Surfaces surfaces;
    const ScenePtr scene = Load(file);
    if (scene == nullptr) return surfaces;
    // The box's diagonal spans at most the picture's 1024 pixels.
    const double pixel = Diagonal(*scene) / 1024;
    for (const Mesh* mesh = scene->meshes; mesh != nullptr; mesh = mesh->next) {
        std::vector<bool> used(std::size_t(std::max(mesh->vertexCount, 0)), false);
        for (int32_t i = 0; i < mesh->faceCount; ++i) {
            const Face& face = mesh->faces[i];
            if (!Drawable(*mesh, face)) continue;
            surfaces.any = surfaces.any || (Seen(*scene, face) && Width(*mesh, face) >= pixel);
            for (int32_t k = 0; k < face.cornerCount; ++k) used[std::size_t(face.vertexIndices[k])] = true;
        }
        surfaces.allUsed = surfaces.allUsed && std::find(used.begin(), used.end(), false) == used.end();
    }
    return surfaces;
}

// The document an open for rendered pixels makes of the file.
void OpenForPixels(const fs::path& file, standin::Document& document) {
    standin::SessionOptions options;
    options.renderPixels = true;
    standin::HostSession session(options);
    std::string reason;
    ASSERT_TRUE(session.LoadPlugin(standin::BesideExecutable(L"objformat.dll"), &reason)) << reason;
    ASSERT_TRUE(session.OpenDocument(file.wstring(), &reason)) << reason;
    const standin::OpenOutcome outcome = session.Open();
    ASSERT_EQ(outcome.status, 0) << "selector " << outcome.selector;
    EXPECT_TRUE(session.observed().faults.empty()) << session.observed().faults.front();
    document = session.document();
    ASSERT_EQ(document.columns, 1024);
    ASSERT_EQ(document.rows, 1024);
}

class RenderedOpen : public ::testing::TestWithParam<fs::path> {};

TEST_P(RenderedOpen, ShowsTheModelWholeNearTheMiddle) {
    const fs::path& file = GetParam();
    SKIP_WITHOUT_CORPUS();
    standin::Document document;
    ASSERT_NO_FATAL_FAILURE(OpenForPixels(file, document));
    const Surfaces surfaces = SurfacesOf(file);
    if (!surfaces.any) GTEST_SKIP() << "no face with an area to show, a pixel wide and not wholly transparent";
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
