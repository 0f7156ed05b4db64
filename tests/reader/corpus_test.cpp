// Every OBJ file of the shared corpus loads, and the scene holds what the
// file holds: its statements are counted here from the bytes, by a plain
// scan that shares nothing with the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/reader/test_files.h"
#include "tests/common/corpus.h"
#include "tests/common/statement_count.h"

namespace fs = std::filesystem;

namespace {

ObjStatements CountScene(const Scene& scene) {
    const Mesh& mesh = OnlyMesh(scene);
    ObjStatements counts;
    counts.positions = mesh.vertexCount;
    counts.uvs = mesh.uvCount;
    counts.normals = mesh.normalCount;
    counts.faces = mesh.faceCount;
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
        const ObjStatements expected = CountObjStatements(path);
        EXPECT_EQ(CountScene(*scene), expected) << path;
        const Mesh& mesh = OnlyMesh(*scene);
        const bool computed = expected.normals == 0 || (expected.faces > 0 && expected.cornersWithNormal == 0);
        EXPECT_EQ(mesh.noNormals, computed ? 1 : 0) << path;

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
