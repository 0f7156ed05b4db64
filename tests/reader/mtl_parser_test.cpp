#include "reader/mtl_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/reader/test_files.h"

namespace {

// The scene of an OBJ file that reads one library with this text.
ScenePtr WithLibrary(const std::string& library, const std::string& obj = "mtllib lib.mtl\n") {
    // With the default obj no usemtl names a material, so those in the scene beyond the default
    // one come from the library.
    return LoadText(obj, {{"lib.mtl", library}});
}

// Every byte of the material but the ones a test expects to change equals
// a fresh material's.
void ExpectOtherwiseInitial(const Material& m, std::initializer_list<std::pair<std::size_t, std::size_t>> changed) {
    const ScenePtr fresh = WithLibrary("newmtl x\n");
    const Material& initial = MaterialNamed(*fresh, "x");
    const auto* a = reinterpret_cast<const unsigned char*>(&m);
    const auto* b = reinterpret_cast<const unsigned char*>(&initial);
    // The comparison starts at ambient and leaves out the bytes before it, as the two materials
    // have different names. It covers padding too, so a stray write between fields is also found.
    for (std::size_t i = offsetof(Material, ambient); i < sizeof(Material); ++i) {
        bool expected = true;
        // Each range is half open: a byte must match if it lies outside all of them, so {from, 8}
        // frees from to from + 7.
        for (const auto& [from, size] : changed) expected = expected && (i < from || i >= from + size);
        if (expected && a[i] != b[i]) {
            ADD_FAILURE() << "byte " << i << " changed";
            return;
        }
    }
}

// A dissolve is stored as its complement: d 0.25 gives the transparency 1 - 0.25 = 0.75.
TEST(MTLParser, ColoursAndDissolveSetOnlyWhatTheyName) {
    const ScenePtr scene = WithLibrary("newmtl red\nKd 1 0 0\nd 0.25\n");
    const Material& red = MaterialNamed(*scene, "red");
    EXPECT_EQ(red.diffuse.red, 1.0);
    EXPECT_EQ(red.diffuse.green, 0.0);
    EXPECT_EQ(red.diffuse.blue, 0.0);
    EXPECT_EQ(red.transparency, 0.75);
    ExpectOtherwiseInitial(red, {{offsetof(Material, diffuse), sizeof(Rgb)}, {offsetof(Material, transparency), 8}});

    // A missing word keeps the initial value, so Ka 0.5 changes red alone. A word that is no
    // number also keeps it but uses up its place: in "0.1 x 0.3" green stays 192/255 and 0.3 goes
    // to blue.
    const ScenePtr partial = WithLibrary("newmtl p\nKa 0.5\nKs 0.1 x 0.3\n");
    const Material& p = MaterialNamed(*partial, "p");
    EXPECT_EQ(p.ambient.red, 0.5);
    EXPECT_EQ(p.ambient.green, 30.0 / 255.0);
    EXPECT_EQ(p.specular.red, 0.1);
    EXPECT_EQ(p.specular.green, 192.0 / 255.0);
    EXPECT_EQ(p.specular.blue, 0.3);
}

TEST(MTLParser, TrReadsAsADissolveUnlessTheMaterialHasOne) {
    const struct {
        const char* lines;
        double transparency;
    } cases[] = {
        // Alone, Tr is the transparency, but never a whole one.
        {"Tr 0.25", 0.25},
        {"Tr 0", 0.0},
        {"Tr 0.999", 0.999},
        {"Tr 1", 0.0},
        {"Tr 7", 0.0},
        {"d 1\nTr 0", 0.0},
        {"d 1\nTr 1", 0.0},
        {"Tr 1\nd 1", 0.0},
        {"Tr 0\nd 0", 1.0},  // a dissolve may make it wholly transparent
        {"Tr 0.3\nd 0.5", 0.5},
        {"d 0.5\nTr 0.9\nTr 0.1", 0.5},
        {"Tr 0.2\nTr 0.4", 0.4},
        {"d x\nTr 0.4", 0.4},  // a dissolve that is no number gives none
        {"Tr x", 0.0},
        {"d 0.5\nnewmtl other\nnewmtl m\nTr 0.1", 0.5},  // the same material, further on
    };
    for (const auto& c : cases) {
        const ScenePtr scene = WithLibrary(std::string("newmtl m\n") + c.lines + "\n");
        EXPECT_EQ(MaterialNamed(*scene, "m").transparency, c.transparency) << c.lines;
    }
    // A dissolve in another library does not hold back the Tr of this one.
    const ScenePtr two = LoadText("mtllib a.mtl\nmtllib b.mtl\n", {{"a.mtl", "newmtl m\nd 0.5\n"}, {"b.mtl", "newmtl m\nTr 0.1\n"}});
    EXPECT_EQ(MaterialNamed(*two, "m").transparency, 0.1);
}

TEST(MTLParser, ShininessFollowsNsAndIllum) {
    // A new material starts at Ns 32.
    const double kInitialShininess2 = std::log(32.0) / 10;
    const struct {
        const char* lines;
        double shininess, shininess2;
    } cases[] = {
        {"Ns 100", 0.2, 0.46051701859880917},
        {"Ns -100", 0.2, 0.46051701859880917},
        {"Ns 0", 0.2, 0.0},
        {"Ns -0", 0.2, 0.0},
        {"Ns x", 0.2, kInitialShininess2},
        {"illum 1\nNs 100", 0.0, 0.0},
        {"Ns 100\nillum 1", 0.0, 0.0},
        {"illum 2", 0.2, kInitialShininess2},
        {"illum 1.9", 0.0, 0.0},
        {"illum x", 0.2, kInitialShininess2},
    };
    for (const auto& c : cases) {
        const ScenePtr scene = WithLibrary(std::string("newmtl m\n") + c.lines + "\n");
        const Material& m = MaterialNamed(*scene, "m");
        EXPECT_EQ(m.shininess, c.shininess) << c.lines;
        EXPECT_EQ(m.shininess2, c.shininess2) << c.lines;
    }
    const ScenePtr inf = WithLibrary("newmtl m\nNs 1e999\n");
    EXPECT_TRUE(std::isinf(MaterialNamed(*inf, "m").shininess2));
}

TEST(MTLParser, MapStatementsFillTheirSlots) {
    const ScenePtr scene = WithLibrary(
        "newmtl m\nmap_Kd -s 2 2 1 wood grain.png\nmap_Bump b.png\nmap_Ks s.png\nmap_Ka a.png\nmap_D alpha.png\n"
        "bump b2.png\nmap_Ns no.png\ndisp no.png\ndecal no.png\nrefl no.png\nMap_Kd no.png\nMAP_D no.png\n"
        "kd 0 0 0\nKe 1 1 1\nNi 2\nTf 0 0 0\n");
    const Material& m = MaterialNamed(*scene, "m");
    EXPECT_STREQ(m.maps[0].fileName, "wood grain.png");
    EXPECT_EQ(m.maps[0].mapFlags, 0);
    EXPECT_EQ(m.maps[0].strength, 1.0);
    EXPECT_EQ(m.maps[0].uScale, 1.0);
    EXPECT_STREQ(m.maps[2].fileName, "b2.png");
    EXPECT_STREQ(m.maps[3].fileName, "s.png");
    EXPECT_STREQ(m.maps[6].fileName, "a.png");
    EXPECT_STREQ(m.maps[4].fileName, "alpha.png");
    EXPECT_EQ(m.maps[4].mapFlags, 16);
    const ScenePtr fresh = WithLibrary("newmtl x\n");
    const Material& initial = MaterialNamed(*fresh, "x");
    EXPECT_EQ(std::memcmp(&m.maps[1], &initial.maps[1], sizeof(TextureMap)), 0);
    EXPECT_EQ(std::memcmp(&m.maps[5], &initial.maps[5], sizeof(TextureMap)), 0);
    EXPECT_EQ(std::memcmp(&m.ambient, &initial.ambient, offsetof(Material, maps) - offsetof(Material, ambient)), 0);

    // The lower-case spellings fill the same slots in the same way.
    const ScenePtr lower = WithLibrary("newmtl m\nmap_d -imfchan m cut out.png\nmap_bump -bm 0.5 b.png\n");
    const Material& l = MaterialNamed(*lower, "m");
    EXPECT_STREQ(l.maps[4].fileName, "cut out.png");
    EXPECT_EQ(l.maps[4].mapFlags, 16);
    EXPECT_STREQ(l.maps[2].fileName, "b.png");
    EXPECT_EQ(l.maps[2].mapFlags, 0);
    EXPECT_EQ(l.maps[2].strength, 1.0);

    const ScenePtr optionsOnly = WithLibrary("newmtl m\nmap_Kd -clamp on\n");
    EXPECT_STREQ(MaterialNamed(*optionsOnly, "m").maps[0].fileName, "");
    EXPECT_EQ(MaterialNamed(*optionsOnly, "m").maps[0].mapFlags, 16);
}

// The two bytes of the accented letter stand at offsets 2046 and 2047. The name ends before both,
// as keeping the first alone would leave broken UTF-8.
TEST(MTLParser, LongMapFileNamesAreCutAtACharacterBoundary) {
    const std::string name = std::string(2046, 'f') + "\xC3\xA9.png";
    const ScenePtr scene = WithLibrary("newmtl m\nmap_Kd " + name + "\n");
    EXPECT_EQ(std::string(MaterialNamed(*scene, "m").maps[0].fileName), std::string(2046, 'f'));
}

// The stored name opens the file that the runtime, which opens a relative
// name beside the model, should draw: beside the library first, then
// beside the model, and a name from another machine, or with folders that
// hold nothing, by its last part. Names found as written, and names found
// nowhere, stay as written.
TEST(MTLParser, MapNamesAreFoundBesideTheLibraryThenBesideTheModel) {
    const struct {
        const char* library;
        const char* name;
        std::vector<const char*> files;
        const char* stored;
    } cases[] = {
        {"lib.mtl", "a.png", {}, "a.png"},
        {"lib.mtl", "a.png", {"a.png"}, "a.png"},
        {"materials/box.mtl", "images/cesium.png", {"materials/images/cesium.png"}, "materials/images/cesium.png"},
        {"materials/box.mtl", "images/cesium.png", {"images/cesium.png"}, "images/cesium.png"},
        {"materials/box.mtl", "images/cesium.png", {"images/cesium.png", "materials/images/cesium.png"},
         "materials/images/cesium.png"},
        {"materials/box.mtl", "none.png", {"materials/other.png"}, "none.png"},
        {"lib.mtl", "E:\\develop\\data\\table\\table.png", {"table.png"}, "table.png"},
        {"mats/lib.mtl", "E:\\x\\t.png", {"mats/t.png", "t.png"}, "mats/t.png"},
        {"mats/lib.mtl", "E:\\x\\t.png", {"t.png"}, "t.png"},
        {"mats/lib.mtl", "/nowhere/objfmt/t.png", {"t.png"}, "t.png"},
        {"lib.mtl", "E:\\x\\t.png", {"other.png"}, "E:\\x\\t.png"},
        {"lib.mtl", "E:\\x\\", {"x"}, "E:\\x\\"},
        {"mats/lib.mtl", "E:\\x\\t.png", {"mats/t.png/inside", "t.png/inside"}, "E:\\x\\t.png"},  // folders
        {"mats/lib.mtl", "t.png", {"mats/t.png/inside"}, "t.png"},
        {"lib.mtl", "resources/textures/t.png", {"t.png"}, "t.png"},
        {"mats/lib.mtl", "textures/t.png", {"mats/t.png", "t.png"}, "mats/t.png"},
        {"lib.mtl", "textures/t.png", {"textures/t.png", "t.png"}, "textures/t.png"},
    };
    for (const auto& c : cases) {
        const TempFolder folder;
        folder.Write(c.library, std::string("newmtl m\nmap_Kd ") + c.name + "\nmap_d -imfchan m " + c.name + "\n");
        for (const char* file : c.files) folder.Write(file, "");
        const ScenePtr scene = Load(folder.Write("model.obj", std::string("mtllib ") + c.library + "\n"));
        ASSERT_NE(scene, nullptr);
        const Material& m = MaterialNamed(*scene, "m");
        EXPECT_STREQ(m.maps[kMapDiffuse].fileName, c.stored) << c.library << " naming " << c.name;
        EXPECT_STREQ(m.maps[kMapOpacity].fileName, c.stored) << c.library << " naming " << c.name;
    }

    // An absolute name that opens stays as written, wherever its last part
    // lies too.
    const TempFolder folder;
    const std::string absolute = (folder.root() / "elsewhere" / "abs.png").string();
    folder.Write("elsewhere/abs.png", "");
    folder.Write("mats/abs.png", "");
    folder.Write("abs.png", "");
    folder.Write("mats/lib.mtl", "newmtl m\nmap_Kd " + absolute + "\n");
    const ScenePtr scene = Load(folder.Write("model.obj", "mtllib mats/lib.mtl\n"));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(std::string(MaterialNamed(*scene, "m").maps[kMapDiffuse].fileName), absolute);
}

// A library is read where the OBJ file names it; where that folder holds
// no such file, by its last part beside the model, with its map names read
// from there.
TEST(MTLParser, LibrariesNamedInAFolderThatLacksThemAreFoundBesideTheModel) {
    const struct {
        const char* named;
        std::vector<const char*> libraries;  // each holds a material of its own name
        const char* read;                    // the library whose material the scene has, or none
        const char* map;                     // the stored name of its map
    } cases[] = {
        {"resources/box.mtl", {"box.mtl"}, "box.mtl", "tex.png"},
        {"resources/box.mtl", {"resources/box.mtl", "box.mtl"}, "resources/box.mtl", "resources/tex.png"},
        {"E:\\work\\box.mtl", {"box.mtl"}, "box.mtl", "tex.png"},
        {"resources/box.mtl", {"other.mtl"}, nullptr, nullptr},
        {"resources/box.mtl", {"box.mtl/inside"}, nullptr, nullptr},  // a folder
    };
    for (const auto& c : cases) {
        const TempFolder folder;
        for (const char* library : c.libraries) {
            folder.Write(library, std::string("newmtl ") + library + "\nmap_Kd tex.png\n");
        }
        folder.Write("tex.png", "");
        folder.Write("resources/tex.png", "");
        const ScenePtr scene = Load(folder.Write("model.obj", std::string("mtllib ") + c.named + "\n"));
        ASSERT_NE(scene, nullptr);
        const std::vector<const Material*> materials = Materials(*scene);
        if (c.read == nullptr) {
            EXPECT_EQ(materials.size(), 1u) << c.named;  // the default material alone
            continue;
        }
        ASSERT_EQ(materials.size(), 2u) << c.named;
        EXPECT_STREQ(materials[1]->name, c.read) << c.named;
        EXPECT_STREQ(materials[1]->maps[kMapDiffuse].fileName, c.map) << c.named;
    }
}

// The first Kd comes before any newmtl and is dropped. A newmtl without a name adds no material
// and leaves red current, so the next Kd goes to red. Naming red again goes back to the same
// material, which keeps its diffuse and takes the Ka.
TEST(MTLParser, StatementsNeedACurrentMaterial) {
    const ScenePtr scene = WithLibrary("Kd 0.2 0.3 0.4\nnewmtl red\nnewmtl\nKd 0.5 0.5 0.5\nnewmtl blue\nnewmtl red\nKa 0 0 0\n");
    ASSERT_EQ(Materials(*scene).size(), 3u);
    const Material& red = MaterialNamed(*scene, "red");
    EXPECT_EQ(red.diffuse.red, 0.5);
    EXPECT_EQ(red.ambient.red, 0.0);
    EXPECT_EQ(MaterialNamed(*scene, "blue").diffuse.red, 192.0 / 255.0);
    EXPECT_EQ(scene->materials->diffuse.red, 1.0);  // the default material is untouched
}

// The Kd that opens b.mtl has no current material, although a.mtl ended with red, so red keeps its
// initial 192/255.
TEST(MTLParser, TheCurrentMaterialEndsWithItsLibrary) {
    const ScenePtr scene = LoadText("mtllib a.mtl\nmtllib b.mtl\n", {{"a.mtl", "newmtl red\n"}, {"b.mtl", "Kd 0 0 0\n"}});
    EXPECT_EQ(MaterialNamed(*scene, "red").diffuse.red, 192.0 / 255.0);
}

TEST(MTLParser, AnOverlongPieceIsReadUntrimmed) {
    // No piece of a long line is read on its own: both comments stay
    // comments, wherever their 32767th byte falls, and a long statement
    // reads as a short one.
    const std::string library = "newmtl m\n#" + std::string(32766, 'x') + " Kd 0 0 0\n" + "#" +
                                std::string(32766, 'x') + "Kd 0.5 0.5 0.5\nKa " + std::string(32766, ' ') +
                                "0.25\n";
    const ScenePtr scene = WithLibrary(library);
    EXPECT_EQ(MaterialNamed(*scene, "m").diffuse.red, 192.0 / 255.0);
    EXPECT_EQ(MaterialNamed(*scene, "m").ambient.red, 0.25);
}

}  // namespace
