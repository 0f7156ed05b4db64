// The turn from the file's Y-up axes into the scene's Z-up ones, for
// positions and normals alike: (x, y, z) is stored as (x, -z, y). Every
// component is nonzero and of its own size, so that a swap or a lost sign on
// any axis shows, and the values are compared bit for bit, so that the sign
// of a zero counts too (-0.0 == 0.0 as numbers).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/reader/test_files.h"

namespace {

std::vector<uint64_t> Bits(const Vec3& v) {
    std::vector<uint64_t> bits;
    for (double component : {v.x, v.y, v.z}) {
        uint64_t b = 0;
        std::memcpy(&b, &component, sizeof b);
        bits.push_back(b);
    }
    return bits;
}

TEST(AxisTurn, PositionsAndNormalsAreStoredAsXMinusZY) {
    struct Case {
        const char* components;  // x y z as the file writes them
        Vec3 stored;
    };
    const Case cases[] = {
        {"1 2 3", {1.0, -3.0, 2.0}},
        {"0.5 -0.25 0.75", {0.5, -0.75, -0.25}},
        {"-1.5 -2.5 -3.5", {-1.5, 3.5, -2.5}},
        {"7 8 0", {7.0, -0.0, 8.0}},
        {"7 8 -0", {7.0, 0.0, 8.0}},
        {"-0 0 4e-3", {-0.0, -4e-3, 0.0}},
    };
    for (const Case& c : cases) {
        for (const char* statement : {"v", "vn"}) {
            const std::string line = std::string(statement) + " " + c.components + "\n";
            SCOPED_TRACE(line);
            const ScenePtr scene = LoadText(line);
            ASSERT_NE(scene, nullptr);
            const Mesh& mesh = OnlyMesh(*scene);
            const bool normal = statement[1] == 'n';
            ASSERT_EQ(normal ? mesh.normalCount : mesh.vertexCount, 1);
            const Vec3& got = normal ? mesh.normals[0] : mesh.vertices[0];
            EXPECT_EQ(Bits(got), Bits(c.stored))
                << "stored (" << got.x << ", " << got.y << ", " << got.z << "), expected (" << c.stored.x << ", "
                << c.stored.y << ", " << c.stored.z << ")";
        }
    }
}

}  // namespace
