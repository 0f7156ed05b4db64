// Statements that every way of reading a file must read alike: line by
// line by the general rules, with the common lines read where they stand,
// with reads smaller than a line, and cut into chunks on one thread or
// several.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reader/obj_reader.h"
#include "tests/common/scene_compare.h"
#include "tests/files/text_mode_end.h"
#include "tests/reader/test_files.h"

namespace fs = std::filesystem;

namespace {

struct Reading {
    const char* what;
    OBJReadSettings settings;
};

OBJReadSettings Settings(std::size_t readBlock, int threads, std::size_t chunkSize, bool inPlace) {
    OBJReadSettings settings;
    settings.readBlockSize = readBlock;
    settings.threads = threads;
    settings.chunkSize = chunkSize;
    settings.readInPlace = inPlace;
    return settings;
}

const Reading kReadings[] = {
    {"line by line", Settings(kReadBlockSize, 1, 0, false)},
    {"in place", Settings(kReadBlockSize, 1, 0, true)},
    {"in place, reads of 100 bytes", Settings(100, 1, 0, true)},
    {"line by line, reads of 7 bytes", Settings(7, 1, 0, false)},
    {"chunks on one thread", Settings(kReadBlockSize, 1, 61, true)},
    {"chunks on four threads", Settings(kReadBlockSize, 4, 4096, true)},
};

// The scene of `obj` (with `files` beside it) in each reading.
template <class Check>
void ForEveryReading(const std::string& obj, const std::vector<std::pair<std::string, std::string>>& files,
                     Check&& check) {
    const TempFolder folder;
    for (const auto& [name, text] : files) folder.Write(name, text);
    const std::u16string path = folder.Write("model.obj", obj).u16string();
    for (const Reading& reading : kReadings) {
        SCOPED_TRACE(reading.what);
        const ScenePtr scene(LoadOBJScene(path.c_str(), reading.settings));
        ASSERT_NE(scene, nullptr);
        check(*scene);
    }
}

std::vector<double> Positions(const Mesh& mesh) {
    std::vector<double> all;
    for (int32_t i = 0; i < mesh.vertexCount; ++i) {
        all.insert(all.end(), {mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z});
    }
    return all;
}

// A comment stays a comment and a statement keeps all of its words,
// however long the line: nothing past the old line buffer's 32767 bytes
// is read as a statement of its own.
TEST(EveryReading, ALongLineIsOneStatement) {
    const std::string xs(32766, 'x');
    const std::string blanks(40000, ' ');
    struct Case {
        const char* what;
        std::string line;
        std::vector<double> positions;  // of the scene, after "v 1 2 3"
    };
    const Case cases[] = {
        {"comment, then v on the same line", "#" + xs + " v 0 30 0", {1, -3, 2}},
        {"comment of 40000 bytes, then v", "#" + std::string(40000, 'y') + "   v 0 30 0", {1, -3, 2}},
        {"group name, then v", "g " + xs + " v 0 30 0", {1, -3, 2}},
        {"v whose numbers come after 40000 blanks", "v" + blanks + "4 5 6", {1, -3, 2, 4, -6, 5}},
        {"v whose fourth word starts a v of its own", "v 4 5 6" + blanks + "v 7 8 9", {1, -3, 2, 4, -6, 5}},
        {"zero byte, then v", "#" + xs + std::string(1, '\0') + " v 0 30 0", {1, -3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* end : {"\n", "\r\n", "\r"}) {
            ForEveryReading("v 1 2 3\n" + c.line + end + "f 1 1 1\n", {}, [&](const Scene& scene) {
                const Mesh& mesh = OnlyMesh(scene);
                EXPECT_EQ(Positions(mesh), c.positions);
                EXPECT_EQ(mesh.faceCount, 1);
            });
        }
    }
}

TEST(EveryReading, AFaceOfAHundredThousandCornersKeepsThemAll) {
    constexpr int kCorners = 100000;
    std::string face = "f";
    for (int i = 0; i < kCorners; ++i) face += " " + std::to_string(i % 7 + 1) + "/" + std::to_string(i % 3 + 1);
    ForEveryReading("v 0 0 0\n" + face + "\nf 1 2 3\n", {}, [&](const Scene& scene) {
        const Mesh& mesh = OnlyMesh(scene);
        ASSERT_EQ(mesh.faceCount, 2);
        ASSERT_EQ(mesh.faces[0].cornerCount, kCorners);
        for (int i = 0; i < kCorners; ++i) {
            ASSERT_EQ(mesh.faces[0].vertexIndices[i], i % 7) << "corner " << i;
            ASSERT_EQ(mesh.faces[0].uvIndices[i], i % 3) << "corner " << i;
        }
        EXPECT_EQ(mesh.faces[1].cornerCount, 3);
    });
}

// The libraries read their lines whole as well: a long comment sets
// nothing, and a long statement sets what it names.
TEST(EveryReading, ALongLibraryLineIsOneStatement) {
    const std::string library = "newmtl m\n#" + std::string(32766, 'x') + " Kd 0 0 0\nKs" +
                                std::string(40000, ' ') + "0.25 0.5 0.75\n";
    ForEveryReading("mtllib lib.mtl\nusemtl m\n", {{"lib.mtl", library}}, [&](const Scene& scene) {
        const Material& m = MaterialNamed(scene, "m");
        EXPECT_EQ(m.diffuse.red, 192.0 / 255.0);
        EXPECT_EQ(m.specular.red, 0.25);
        EXPECT_EQ(m.specular.blue, 0.75);
    });
}

// Materials by the thousand, named by "usemtl" and "newmtl" in a mixed
// order: the list holds each name once, in the order it first came, and
// every face carries the index of its name there.
TEST(EveryReading, ManyMaterialsKeepTheirOrderAndIndices) {
    constexpr int kMaterials = 3000;
    std::string library;
    for (int i = kMaterials - 1; i >= 0; i -= 2) library += "newmtl m" + std::to_string(i) + "\nNs 10\n";
    std::string obj = "v 0 0 0\n";
    std::vector<std::string> order = {"__GX_K7_3D_Default"};
    std::vector<std::string> faceNames;
    for (int i = 0; i < kMaterials; ++i) {
        const std::string name = "m" + std::to_string((i * 7) % kMaterials);
        if (i == kMaterials / 2) {
            obj += "mtllib lib.mtl\n";
            for (int j = kMaterials - 1; j >= 0; j -= 2) {
                const std::string defined = "m" + std::to_string(j);
                if (std::find(order.begin(), order.end(), defined) == order.end()) order.push_back(defined);
            }
        }
        if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
        const std::string next = "m" + std::to_string(i % 5);
        obj += "usemtl " + name + "\nf 1 1 1\nusemtl " + next + "\n";
        if (std::find(order.begin(), order.end(), next) == order.end()) order.push_back(next);
        faceNames.push_back(name);
    }
    ForEveryReading(obj, {{"lib.mtl", library}}, [&](const Scene& scene) {
        std::vector<std::string> names;
        for (const Material* m : Materials(scene)) names.push_back(m->name);
        ASSERT_EQ(names, order);
        const Mesh& mesh = OnlyMesh(scene);
        ASSERT_EQ(mesh.faceCount, kMaterials);
        for (int i = 0; i < kMaterials; ++i) {
            const int32_t index = mesh.faces[i].materialIndex;
            ASSERT_TRUE(index >= 0 && index < static_cast<int32_t>(names.size())) << "face " << i;
            ASSERT_EQ(names[static_cast<std::size_t>(index)], faceNames[static_cast<std::size_t>(i)]) << "face " << i;
        }
    });
}

// On Windows a byte 1A ends the model and its libraries as the system's
// text mode ends a file, in whichever chunk it comes; elsewhere it is a
// byte like any other. Lines end in CR LF throughout.
TEST(EveryReading, AByte1AEndsTheFilesWhereTheSystemsTextModeWould) {
    // Vertex lines on either side, each many chunks of every reading.
    constexpr int kBefore = 1500;
    constexpr int kAfter = 1500;
    std::string obj = "mtllib lib.mtl\r\nusemtl m\r\n";
    for (int i = 0; i < kBefore; ++i) obj += "v " + std::to_string(i) + " 0 0\r\n";
    obj += "f 1 2 3\r\n\x1A\r\n";
    for (int i = 0; i < kAfter; ++i) obj += "v 7 8 " + std::to_string(i) + "\r\n";
    obj += "f 3 2 1\r\n";
    const std::string library = "newmtl m\r\nKd 1 0 0\r\n\x1A\r\nKd 0 1 0\r\n";
    ForEveryReading(obj, {{"lib.mtl", library}}, [&](const Scene& scene) {
        const Mesh& mesh = OnlyMesh(scene);
        EXPECT_EQ(mesh.vertexCount, kTextModeEndsAt1A ? kBefore : kBefore + kAfter);
        EXPECT_EQ(mesh.faceCount, kTextModeEndsAt1A ? 1 : 2);
        EXPECT_EQ(MaterialNamed(scene, "m").diffuse.green, kTextModeEndsAt1A ? 0.0 : 1.0);
    });
}

enum class Order { little, big };

// The UTF-8 text as UTF-16 in that order, with its byte-order mark.
std::string Utf16(const std::string& utf8, Order order) {
    std::u16string units = u"\uFEFF";
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[at + k]) & 0x3F);
        at += static_cast<std::size_t>(length);
        if (c >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(c);
        }
    }
    std::string bytes;
    for (const char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += order == Order::big ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// A model and its library saved as UTF-16, in either order each, read as
// the same files in UTF-8: names past ASCII included, and characters whose
// bytes are a CR LF (U+0D0A big-endian) or the byte 1A that ends a file in
// the system's text mode (U+011A little-endian, U+1A00 big-endian).
TEST(EveryReading, UTF16ModelsAndLibrariesReadAsTheirText) {
    const std::string obj =
        "# \xC4\x9A \xE1\xA8\x80 \xE0\xB4\x8A\r\nmtllib lib.mtl\r\nv 1 2 3\r\nv 4 5 6\r\nvt 0.5 0.25\r\n"
        "vn 0 1 0\r\nusemtl caf\xC3\xA9 \xF0\x9F\x98\x80\r\nf 1/1/1 2/1/1 -1/1/1\r\nusemtl \xC4\x9A\r\nf 2 1 2\r\n";
    const std::string mtl =
        "newmtl caf\xC3\xA9\r\nKd 1 0.5 0\r\nmap_Kd \xE1\xA8\x80.png\r\nnewmtl \xC4\x9A\r\nKs 0 0 1\r\n";
    const TempFolder folder;
    folder.Write("lib.mtl", mtl);
    const ScenePtr expected(Load(folder.Write("model.obj", obj)));
    ASSERT_NE(expected, nullptr);
    ASSERT_EQ(OnlyMesh(*expected).faceCount, 2);
    ASSERT_EQ(MaterialNamed(*expected, "caf\xC3\xA9").diffuse.green, 0.5);
    for (const Order model : {Order::little, Order::big}) {
        for (const Order library : {Order::little, Order::big}) {
            SCOPED_TRACE(std::string(model == Order::big ? "big" : "little") + "-endian model, " +
                         (library == Order::big ? "big" : "little") + "-endian library");
            ForEveryReading(Utf16(obj, model), {{"lib.mtl", Utf16(mtl, library)}}, [&](const Scene& scene) {
                EXPECT_EQ(SceneDifference(*expected, scene), "");
            });
        }
    }
}

}  // namespace
