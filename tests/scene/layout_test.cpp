// The records' bytes as the runtime sees them in the 32-bit process: values
// written through the fields must land at the agreed offsets.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "scene/scene.h"

namespace {

// Copies the bytes out rather than casting the pointer, so the read breaks no alignment or
// aliasing rule. The offset plus the size of T must stay within the record.
template <class T, class Record>
T At(const Record& record, std::size_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&record) + offset, sizeof value);
    return value;
}

TEST(SceneLayout, FieldsLandAtTheirOffsetsIn32BitBuilds) {
    // Wider pointers make the records larger and shift the fields behind them, so these numbers
    // hold for 4-byte pointers alone.
    if (sizeof(void*) != 4) GTEST_SKIP() << "the layout is fixed for the 32-bit process only";

    Material material{};
    material.shading = 4;
    material.maps[6].mapFlags = 16;
    material.wireSize = 2.5;
    EXPECT_EQ(sizeof material, 19072u);
    EXPECT_EQ(At<int32_t>(material, 220), 4);
    // The maps begin at 224 and each takes 2616 bytes, so the flags of maps[6] lie at 224 + 15696
    // + 2096 = 18016. A TextureMap of another size would miss this.
    EXPECT_EQ(At<int32_t>(material, 224 + 6 * 2616 + 2096), 16);
    EXPECT_EQ(At<double>(material, 18544), 2.5);

    Mesh mesh{};
    mesh.matrix[15] = 1.0;
    mesh.noNormals = 1;
    mesh.vertexNormalCount = 7;
    EXPECT_EQ(sizeof mesh, 792u);
    // Element 15 of a matrix of doubles that starts at 136, so byte 256.
    EXPECT_EQ(At<double>(mesh, 136 + 15 * 8), 1.0);
    EXPECT_EQ(At<uint8_t>(mesh, 265), 1);
    EXPECT_EQ(At<int32_t>(mesh, 276), 7);

    Face face{};
    face.materialIndex = 3;
    face.reserved = 0xABCD;
    EXPECT_EQ(sizeof face, 36u);
    EXPECT_EQ(At<int32_t>(face, 16), 3);
    EXPECT_EQ(At<uint32_t>(face, 32), 0xABCDu);

    AnimKey key{};
    key.quaternion[3] = -1.0;
    EXPECT_EQ(sizeof key, 648u);
    EXPECT_EQ(At<double>(key, 128), -1.0);

    EXPECT_EQ(sizeof(Scene), 664u);
    EXPECT_EQ(sizeof(Light), 752u);
    EXPECT_EQ(sizeof(Camera), 688u);
    EXPECT_EQ(sizeof(AnimNode), 952u);
    EXPECT_EQ(sizeof(AnimTrack), 608u);
    EXPECT_EQ(sizeof(TextureMap), 2616u);
}

}  // namespace
