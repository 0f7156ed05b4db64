// Every OBJ file of the shared corpus loads, and the scene holds what the
// file holds: its statements are counted here from the bytes, by a plain
// scan that shares nothing with the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/reader/test_files.h"
#include "tests/support/corpus.h"

namespace fs = std::filesystem;

namespace {

struct Counts {
    int64_t positions = 0, uvs = 0, normals = 0, faces = 0, corners = 0;
    std::set<std::string> usedMaterials;
    bool operator==(const Counts& o) const {
        return positions == o.positions && uvs == o.uvs && normals == o.normals && faces == o.faces &&
               corners == o.corners;
    }
};

std::ostream& operator<<(std::ostream& out, const Counts& c) {
    return out << c.positions << " v, " << c.uvs << " vt, " << c.normals << " vn, " << c.faces << " f, " << c.corners
               << " corners";
}

// Lines end at CR or LF, a zero byte ends a line's text, and no corpus line
// comes near the length at which lines are split.
Counts CountStatements(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Counts counts;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        EXPECT_LT(line.size(), 32767u) << path;
        line = line.substr(0, line.find('\0'));
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "v") ++counts.positions;
        if (keyword == "vt") ++counts.uvs;
        if (keyword == "vn") ++counts.normals;
        if (keyword == "usemtl") {
            std::string name;
            words >> name;
            counts.usedMaterials.insert(name);
        }
        if (keyword == "f") {
            ++counts.faces;
            for (std::string corner; words >> corner && corner[0] != '#';) ++counts.corners;
        }
        start = end + 1;
    }
    return counts;
}

Counts CountScene(const Scene& scene) {
    const Mesh& mesh = OnlyMesh(scene);
    Counts counts{mesh.vertexCount, mesh.uvCount, mesh.normalCount, mesh.faceCount, 0, {}};
    for (int32_t i = 0; i < mesh.faceCount; ++i) counts.corners += mesh.faces[i].cornerCount;
    return counts;
}

TEST(Corpus, EveryFileLoadsWithAllItsStatements) {
    SKIP_WITHOUT_CORPUS();
    const std::vector<fs::path> files = corpus::Files({".obj"});
    EXPECT_GE(files.size(), 200u);
    for (const fs::path& path : files) {
        const ScenePtr scene = Load(path);
        ASSERT_NE(scene, nullptr) << path;
        const Counts expected = CountStatements(path);
        EXPECT_EQ(CountScene(*scene), expected) << path;
        const Mesh& mesh = OnlyMesh(*scene);
        EXPECT_EQ(mesh.noNormals, expected.normals == 0 ? 1 : 0) << path;

        // Every material that a face names is there, under its name.
        const std::vector<const Material*> materials = Materials(*scene);
        for (int32_t i = 0; i < mesh.faceCount; ++i) {
            ASSERT_GE(mesh.faces[i].materialIndex, 0) << path;
            ASSERT_LT(mesh.faces[i].materialIndex, static_cast<int32_t>(materials.size())) << path;
        }
        for (const std::string& name : expected.usedMaterials) {
            const bool found = std::any_of(materials.begin(), materials.end(), [&](const Material* m) {
                return name.compare(0, sizeof m->name - 1, m->name) == 0;
            });
            EXPECT_TRUE(found) << path << ": " << name;
        }
    }
}

}  // namespace
