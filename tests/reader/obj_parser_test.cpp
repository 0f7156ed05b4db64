/*
 * Checks what scene the OBJ loader builds from small models, most of them written in the test as a
 * string with any material libraries beside it. The tests then look into the single mesh, its
 * faces and the scene's materials. Indices count from one in the text and from zero in the scene,
 * so expected values are one lower than those written. Some tests call LoadOBJScene directly to
 * choose the block size, the thread count or the functions that open files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files/regular_file.h"
#include "reader/obj_reader.h"
#include "tests/reader/test_files.h"
#include "tests/common/failing_alloc.h"

namespace {

// The four index lists of a face side by side, with one entry per corner in each, so that a whole
// face can be compared and printed at once.
struct Corners {
    std::vector<int32_t> vertex, uv, normal, extra;
    bool operator==(const Corners&) const = default;
};

// Lets a failed EXPECT_EQ print the indices rather than the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Corners& c) {
    return out << testing::PrintToString(c.vertex) << " " << testing::PrintToString(c.uv) << " "
               << testing::PrintToString(c.normal) << " " << testing::PrintToString(c.extra);
}

// Reads cornerCount entries from each of the four arrays, whichever fields the corners gave. A
// face without corners gives four empty lists.
Corners CornersOf(const Face& face) {
    const auto list = [&](const int32_t* indices) { return std::vector<int32_t>(indices, indices + face.cornerCount); };
    return {list(face.vertexIndices), list(face.uvIndices), list(face.normalIndices), list(face.extraIndices)};
}

// Lays the entries out as x, y, z, x, y, z. With a count of zero the pointer is not read, so it
// may be null.
std::vector<double> Flat(const Vec3* entries, int32_t count) {
    std::vector<double> flat;
    for (int32_t i = 0; i < count; ++i) flat.insert(flat.end(), {entries[i].x, entries[i].y, entries[i].z});
    return flat;
}

TEST(OBJParser, AnEmptyFileGivesOneEmptyMeshAndTheDefaultMaterial) {
    const ScenePtr scene = LoadText("");
    ASSERT_NE(scene, nullptr);
    const Mesh& mesh = OnlyMesh(*scene);
    EXPECT_STREQ(mesh.name, "");
    EXPECT_EQ(mesh.vertexCount, 0);
    EXPECT_EQ(mesh.vertices, nullptr);
    EXPECT_EQ(mesh.faceCount, 0);
    EXPECT_EQ(mesh.noNormals, 1);
    ASSERT_EQ(Materials(*scene).size(), 1u);
    // The default material comes first in the scene's list, and faces before any usemtl refer to
    // it by index 0.
    const Material& standard = *scene->materials;
    EXPECT_STREQ(standard.name, "__GX_K7_3D_Default");
    EXPECT_EQ(standard.diffuse.red, 1.0);
    EXPECT_EQ(standard.diffuse.green, 1.0);
    EXPECT_EQ(standard.diffuse.blue, 1.0);
    EXPECT_EQ(standard.ambient.red, 30.0 / 255.0);
    EXPECT_EQ(scene->globalFps, 30.0);
}

TEST(OBJParser, AMissingFileGivesNoScene) {
    const TempFolder folder;
    EXPECT_EQ(Load(folder.root() / "absent.obj"), nullptr);
    EXPECT_EQ(Load(folder.root()), nullptr);  // a folder is no file
}

TEST(OBJParser, PositionsNormalsAndTextureCoordinatesAreStoredInSceneAxes) {
    const ScenePtr scene = LoadText(
        "v 1 2 3\nvn 0 1 0\nvt 0.25 0.75 0.5\nv 1.5e2 x 3\nv 4 5 6 7 0.5 0.5 0.5\nv\nvt 9\n"
        "V 9 9 9\nVN 1 1 1\nvp 1 2\n");
    ASSERT_NE(scene, nullptr);
    const Mesh& mesh = OnlyMesh(*scene);
    // A position x y z is stored as x, -z, y, so "1 2 3" becomes 1, -3, 2. A number that is
    // missing or unreadable counts as 0: "1.5e2 x 3" becomes 150, -3, 0. Numbers after the third
    // do not change the position.
    EXPECT_EQ(Flat(mesh.vertices, mesh.vertexCount),
              (std::vector<double>{1, -3, 2, 150, -3, 0, 4, -6, 5, 0, -0.0, 0}));
    // Normals turn the same way as positions: "0 1 0" becomes 0, -0.0, 1.
    EXPECT_EQ(Flat(mesh.normals, mesh.normalCount), (std::vector<double>{0, -0.0, 1}));
    // The third number of the first "vt" is dropped, and the second "vt" has no v, which stays 0.
    ASSERT_EQ(mesh.uvCount, 2);
    EXPECT_EQ(mesh.uvs[0].u, 0.25);
    EXPECT_EQ(mesh.uvs[0].v, 0.75);
    EXPECT_EQ(mesh.uvs[1].u, 9.0);
    EXPECT_EQ(mesh.uvs[1].v, 0.0);
    EXPECT_EQ(mesh.noNormals, 0);
}

TEST(OBJParser, FaceCornersReadInEveryForm) {
    // The lists stand in the order vertex, uv, normal, extra. A field that is absent or unreadable
    // is stored as 0, the same as a written 1, while a written 0 becomes -1. A corner that begins
    // with a slash gives 0 throughout, as "/2/3" shows, and a fourth field such as the 9 in
    // "1/2/3/9" leaves 0 in the extra list. Fields are read as integers, so "3.9/2e1" is vertex 3
    // and uv 2, stored as 2 and 1.
    const struct {
        const char* line;
        Corners corners;
    } cases[] = {
        {"f 7 7/3 7//5 7/3/5", {{6, 6, 6, 6}, {0, 2, 0, 2}, {0, 0, 4, 4}, {0, 0, 0, 0}}},
        {"f /2/3 1// 1/2/3/9", {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 0}}},
        {"f", {}},
        {"f 4", {{3}, {0}, {0}, {0}}},
        {"f 0 1/x/2", {{-1, 0}, {0, 0}, {0, 1}, {0, 0}}},
        {"f 3.9/2e1", {{2}, {1}, {0}, {0}}},
        // A comment ends the corners.
        {"f 1 2 3 # note", {{0, 1, 2}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"f 1 2 #note 3", {{0, 1}, {0, 0}, {0, 0}, {0, 0}}},
    };
    // These texts define no vertices, so the indices must be kept without a check against the
    // vertex count. A bare "f" still adds a face, with no corners.
    for (const auto& c : cases) {
        const ScenePtr scene = LoadText(std::string(c.line) + "\n");
        ASSERT_NE(scene, nullptr);
        const Mesh& mesh = OnlyMesh(*scene);
        ASSERT_EQ(mesh.faceCount, 1) << c.line;
        const Face& face = mesh.faces[0];
        EXPECT_EQ(CornersOf(face), c.corners) << c.line;
        EXPECT_EQ(face.faceKind, 87);
        EXPECT_EQ(face.faceMode, 1);
        EXPECT_EQ(face.materialIndex, 0);
        EXPECT_EQ(face.reserved, 0u);
    }
}

// A negative index is added to the number of elements read before the face. With three vertices -3
// gives 0; once the fourth has been read, -1 gives 3 and -4 gives 0. Positions, texture
// coordinates and normals each have their own count.
TEST(OBJParser, NegativeIndicesCountBackFromTheLatestElement) {
    const ScenePtr scene = LoadText(
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 1\nvn 0 0 1\n"
        "f -3/-2/-1 -2/-1/-1 -1/-1/-1\n"
        "v 5 5 5\nf -1//-1 -4\n");
    ASSERT_NE(scene, nullptr);
    const Mesh& mesh = OnlyMesh(*scene);
    ASSERT_EQ(mesh.faceCount, 2);
    EXPECT_EQ(CornersOf(mesh.faces[0]), (Corners{{0, 1, 2}, {0, 1, 1}, {0, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(CornersOf(mesh.faces[1]), (Corners{{3, 0}, {0, 0}, {0, 0}, {0, 0}}));
    // Further back than the first element stays out of range, as read.
    const ScenePtr before = LoadText("v 0 0 0\nf -2 -1000000\n");
    // One vertex has been read, so -2 gives 1 - 2 = -1 and -1000000 gives -999999.
    EXPECT_EQ(CornersOf(OnlyMesh(*before).faces[0]).vertex, (std::vector<int32_t>{-1, -999999}));
}

// Keywords match by case and as whole words: "V" and "vv" are not "v". The other statements here
// add nothing to the mesh, and "Usemtl red" adds no material.
TEST(OBJParser, OnlyExactKeywordsCount) {
    const ScenePtr scene =
        LoadText("# v 1 1 1\nV 1 2 3\nF 1\nUsemtl red\no thing\ng group\ns 1\nl 1 2\np 1\ncstype bspline\nvv 1\n");
    ASSERT_NE(scene, nullptr);
    const Mesh& mesh = OnlyMesh(*scene);
    EXPECT_EQ(mesh.vertexCount, 0);
    EXPECT_EQ(mesh.faceCount, 0);
    EXPECT_EQ(Materials(*scene).size(), 1u);
}

TEST(OBJParser, UsemtlSelectsTheMaterialOfLaterFaces) {
    const ScenePtr scene = LoadText(
        "f 1\nusemtl red\nf 1\nusemtl blue\nf 1\nusemtl red\nf 1\nusemtl __GX_K7_3D_Default\nf 1\nusemtl\nf 1\n"
        "usemtl red extra\nf 1\n");
    ASSERT_NE(scene, nullptr);
    const Mesh& mesh = OnlyMesh(*scene);
    std::vector<int32_t> indices;
    for (int32_t i = 0; i < mesh.faceCount; ++i) indices.push_back(mesh.faces[i].materialIndex);
    // Materials are numbered by first mention: the default is 0, red 1, blue 2, and the empty name
    // of a bare usemtl 3. A name seen before gives its old index, and "red extra" counts as "red"
    // because only the first word is the name.
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2, 1, 0, 3, 1}));
    std::vector<std::string> names;
    for (const Material* m : Materials(*scene)) names.emplace_back(m->name);
    EXPECT_EQ(names, (std::vector<std::string>{"__GX_K7_3D_Default", "red", "blue", ""}));
    // Named and never defined: the initial values.
    EXPECT_EQ(MaterialNamed(*scene, "blue").diffuse.red, 192.0 / 255.0);
}

TEST(OBJParser, LibrariesFillTheMaterialsThatTheFileNames) {
    const std::string library = "newmtl red\nKd 1 0 0\nnewmtl green\nKd 0 1 0\n";
    // "red" is used before its library is read, so its material must exist by then and be filled
    // in later under the same index. The bare mtllib at the end must not make the load fail.
    const ScenePtr scene = LoadText("usemtl red\nf 1\nmtllib lib.mtl other.mtl\nusemtl green\nf 1\nmtllib\n",
                                    {{"lib.mtl", library}, {"other.mtl", "newmtl red\nKd 0 0 1\n"}});
    ASSERT_NE(scene, nullptr);
    const Mesh& mesh = OnlyMesh(*scene);
    EXPECT_EQ(mesh.faces[0].materialIndex, 1);
    EXPECT_EQ(mesh.faces[1].materialIndex, 2);
    const Material& red = MaterialNamed(*scene, "red");
    EXPECT_EQ(red.diffuse.red, 1.0);
    EXPECT_EQ(red.diffuse.blue, 0.0);  // the second name on the line is not read
    EXPECT_EQ(MaterialNamed(*scene, "green").diffuse.green, 1.0);
}

TEST(OBJParser, LibrariesReadLastSetWhatTheyBothSet) {
    // Here a.mtl has to be applied again on its second mention: Kd goes from 1 0 0 to 0 1 0 and
    // back to 1 0 0. Ka is set in b.mtl alone and outlasts the later reading of a.mtl. A library
    // that does not exist is passed over.
    const ScenePtr scene = LoadText("mtllib a.mtl\nmtllib b.mtl\nmtllib a.mtl\nmtllib missing.mtl\n",
                                    {{"a.mtl", "newmtl red\nKd 1 0 0\n"}, {"b.mtl", "newmtl red\nKd 0 1 0\nKa 1 1 1\n"}});
    ASSERT_NE(scene, nullptr);
    const Material& red = MaterialNamed(*scene, "red");
    EXPECT_EQ(red.diffuse.red, 1.0);
    EXPECT_EQ(red.diffuse.green, 0.0);
    EXPECT_EQ(red.ambient.red, 1.0);
}

TEST(OBJParser, LibraryNamesKeepTheirFoldersAndMayBeUtf8) {
    const ScenePtr scene = LoadText("mtllib mats/sub.mtl\nmtllib caf\xC3\xA9.mtl\n",
                                    {{"mats/sub.mtl", "newmtl a\n"}, {"caf\xC3\xA9.mtl", "newmtl b\n"}});
    ASSERT_NE(scene, nullptr);
    // The default material and one from each library.
    EXPECT_EQ(Materials(*scene).size(), 3u);
}

// Files that lie elsewhere than their paths say: every path asked for is
// noted, and one under `shown` opens the file of that name under `real`.
struct RedirectedFiles {
    // Must end with the slash. What follows it is joined to `real` with the path operator /, which
    // would drop `real` if the rest began with a slash.
    std::u16string shown;
    std::filesystem::path real;
    // In the order of the calls, with those that were refused or found no file among them.
    std::vector<std::u16string> asked;

    // A static function with a context pointer, in the form the settings take; the context must be
    // this struct and must outlive the load.
    static std::FILE* Open(void* context, const char16_t* path) {
        auto& files = *static_cast<RedirectedFiles*>(context);
        files.asked.emplace_back(path);
        const std::u16string_view wanted(path);
        if (!wanted.starts_with(files.shown)) return nullptr;
        const std::filesystem::path file = files.real / std::u16string(wanted.substr(files.shown.size()));
        return OpenRegularFile(file.u16string().c_str(), FileMode::text);
    }
};

TEST(OBJParser, TheModelAndItsLibrariesOpenThroughTheFilesGiven) {
    const TempFolder folder;
    folder.Write("model.obj", "mtllib mats/lib.mtl\nusemtl red\nv 0 0 0\nf 1 1 1\nmtllib other.mtl\n");
    // Named under a folder that does not hold it: found by its last part.
    folder.Write("lib.mtl", "newmtl red\nKd 1 0 0\n");
    for (const int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        RedirectedFiles files{u"/not-on-this-machine/", folder.root(), {}};
        OBJReadSettings settings;
        settings.threads = threads;
        // Eight bytes is less than any but the shortest lines of this model, so the run with two
        // threads works on small pieces. Both runs must still ask for the same files in the same
        // order.
        settings.chunkSize = threads > 1 ? 8 : 0;
        settings.files = {RedirectedFiles::Open, &files};
        const ScenePtr scene(LoadOBJScene(u"/not-on-this-machine/model.obj", settings));
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(MaterialNamed(*scene, "red").diffuse.red, 1.0);
        // mats/lib.mtl is asked for first and does not exist, so the name without its folder is
        // tried next. other.mtl has no folder to drop and is asked for once, though it is missing
        // too.
        EXPECT_EQ(files.asked, (std::vector<std::u16string>{
                                   u"/not-on-this-machine/model.obj", u"/not-on-this-machine/mats/lib.mtl",
                                   u"/not-on-this-machine/lib.mtl", u"/not-on-this-machine/other.mtl"}));
    }
}

TEST(OBJParser, PathsAreUtf16EndToEnd) {
    const TempFolder folder;
    folder.Write("mod\xC3\xA8le/lib.mtl", "newmtl red\nKd 1 0 0\n");
    // The last character of the name lies beyond 16 bits and takes two UTF-16 units. The library
    // must be found in the folder with the accented name.
    const auto path = folder.Write("mod\xC3\xA8le/\xE2\x98\x85 \xF0\x9F\x98\x80.obj", "mtllib lib.mtl\nv 1 2 3\n");
    const ScenePtr scene = Load(path);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(OnlyMesh(*scene).vertexCount, 1);
    EXPECT_EQ(MaterialNamed(*scene, "red").diffuse.red, 1.0);
    EXPECT_EQ(LoadOBJScene(nullptr), nullptr);
}

TEST(OBJParser, AllLineEndsReadAlike) {
    // The texts cover line feeds, carriage returns with and without them, a last line without an
    // end, and blanks and tabs around the words.
    for (const char* text : {"v 1 2 3\nf 1 1 1\n", "v 1 2 3\r\nf 1 1 1\r\n", "v 1 2 3\rf 1 1 1\r", "v 1 2 3\nf 1 1 1",
                             "\t v 1 2 3 \n\n\n  f\t1 1 1  "}) {
        const ScenePtr scene = LoadText(text);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(OnlyMesh(*scene).vertexCount, 1) << testing::PrintToString(text);
        ASSERT_EQ(OnlyMesh(*scene).faceCount, 1) << testing::PrintToString(text);
        EXPECT_EQ(OnlyMesh(*scene).faces[0].cornerCount, 3) << testing::PrintToString(text);
    }
}

TEST(OBJParser, ALongLineGoesOnAsLinesOfItsOwn) {
    // A line past 32767 bytes goes on as one line: what follows the 32767th
    // byte of a comment is comment too, and the next line is read as ever.
    const std::string line = "#" + std::string(32766, 'x') + "   v 1 2 3\nv 4 5 6";
    // With blocks of 100 bytes the long line is spread over more than 300 reads. If its tail were
    // taken for a new line, a vertex 1, -3, 2 would come before the expected one.
    for (const std::size_t block : {std::size_t{100}, kReadBlockSize}) {
        const TempFolder folder;
        const ScenePtr scene(LoadOBJScene(folder.Write("long.obj", line).u16string().c_str(), block));
        ASSERT_NE(scene, nullptr);
        const Mesh& mesh = OnlyMesh(*scene);
        EXPECT_EQ(Flat(mesh.vertices, mesh.vertexCount), (std::vector<double>{4, -6, 5}));
    }
}

TEST(OBJParser, NoNormalsIsSetOnlyWithoutNormals) {
    EXPECT_EQ(OnlyMesh(*LoadText("v 1 2 3\nf 1 1 1\n")).noNormals, 1);
    EXPECT_EQ(OnlyMesh(*LoadText("vn 1 2 3\n")).noNormals, 0);
}

// Normals that no face names leave the normals to be computed; one corner
// that names a normal, in whichever form and wherever the face comes, keeps
// the file's.
TEST(OBJParser, NoNormalsIsSetWhenNoFaceNamesANormal) {
    // The file does hold a normal, so a result of 1 can come only from the way the faces are
    // written.
    const std::string positions = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n";
    const struct {
        const char* faces;
        uint8_t noNormals;
    } cases[] = {
        {"f 1 2 3\nf 3 2 1\n", 1},
        {"f 1/1 2/1 3/1\n", 1},
        {"f 1// 2// 3//\n", 1},  // empty fields give nothing
        {"f 1/1/ 2/1/ 3/1/x\n", 1},
        {"f 1 2 3\nf 1//1 2 3\n", 0},
        {"f 1/1/1 2/1/1 3/1/1\n", 0},
        {"f 1 2 3/1/-1\n", 0},
        {"f 1 2 3/1/0\n", 0},  // an index that names nothing is still one given
        {"f 1 2 3\nf 1 2 3 1/1/1 # a comment\n", 0},
        {"f 1 2 x/y/1\n", 0},  // the general reading of a corner
        {"", 0},  // without faces the normals are the file's
    };
    for (const auto& c : cases) {
        const ScenePtr scene = LoadText(positions + c.faces);
        ASSERT_NE(scene, nullptr) << c.faces;
        EXPECT_EQ(OnlyMesh(*scene).noNormals, c.noNormals) << c.faces;
    }
}

// Many faces take the room that the rest of the file is guessed to need;
// when that room cannot be had they grow as usual, and none is lost. Small
// reads keep the reader's own block below the limit.
TEST(OBJParser, ManyFacesAreAllKeptWhateverRoomTheyGet) {
    std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    constexpr int kFaces = 20000;
    // The last corner carries the face's number, so a face that was lost or moved shows in its
    // index. The first face writes 0, which becomes -1.
    for (int i = 0; i < kFaces; ++i) obj += "f 1 2 " + std::to_string(i) + "\n";
    const TempFolder folder;
    const std::u16string path = folder.Write("many.obj", obj).u16string();
    // The first pass sets no limit. The second leaves enough for the 20000 faces themselves, but
    // little beyond that in a single allocation.
    for (const std::size_t most : {std::size_t{0}, 21000 * sizeof(Face)}) {
        if (most > 0) failing_alloc::FailAbove(most);
        const ScenePtr scene(LoadOBJScene(path.c_str(), 4096));
        // Comes straight after the load, so that the limit does not reach the allocations of the
        // checks below.
        failing_alloc::Reset();
        ASSERT_NE(scene, nullptr);
        const Mesh& mesh = OnlyMesh(*scene);
        ASSERT_EQ(mesh.faceCount, kFaces);
        for (int i = 0; i < kFaces; i += 997) {
            EXPECT_EQ(CornersOf(mesh.faces[i]).vertex, (std::vector<int32_t>{0, 1, i == 0 ? -1 : i - 1})) << i;
        }
    }
}

}  // namespace
