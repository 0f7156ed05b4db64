// The framing camera: compact models fill most of the image's smaller side
// with a margin, and what is drawn alone decides the framing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/platform/runtime/runtime_session.h"
#include "tests/platform/runtime/scene_builder.h"

namespace runtime_test {
namespace {

// The framing camera fits the projected box: the model's wider extent on
// the screen fills most of the image's smaller side, with a margin.
TEST(Framing, CompactModelsFillMostOfTheSmallerSide) {
    constexpr int kWidth = 160, kHeight = 120;
    struct Case {
        const char* name;
        Vec3 half;  // of the box; 0 for the sphere
    };
    for (const Case& c : {Case{"cube", {1, 1, 1}}, Case{"globe", {0, 0, 0}}, Case{"slab", {3, 1, 0.2}}}) {
        SCOPED_TRACE(c.name);
        SceneBuilder b;
        b.AddMaterial({0.8, 0.8, 0.8});
        if (c.half.x == 0) {
            AddSphere(b, {0, 0, 0}, 1, 0);
        } else {
            AddBox(b, {-c.half.x, -c.half.y, -c.half.z}, c.half, 0);
        }
        Session s(&b.scene(), kWidth, kHeight);
        ASSERT_TRUE(s.loaded());
        const Picture p = s.Render(kHeight);
        int left = kWidth, right = -1, top = kHeight, bottom = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (p.Drawn(x, y)) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        const double fill = std::max(right - left + 1, bottom - top + 1) / static_cast<double>(kHeight);
        EXPECT_GT(fill, 0.85);
        EXPECT_LT(fill, 0.95);
        EXPECT_GT(left, 0);
        EXPECT_LT(right, kWidth - 1);
        EXPECT_GT(top, 0);
        EXPECT_LT(bottom, kHeight - 1);
    }
}

// Points and lines are not drawn: the positions only they name (a helper
// line beside a model, a mesh of points) leave the framing as it is
// without them.
TEST(Framing, PositionsThatNoFaceNamesLeaveTheFramingAsItIs) {
    constexpr int kWidth = 96, kHeight = 72;
    const std::vector<Vec3> model = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1},
                                     {0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}};
    auto draw = [&](bool helpers) {
        SceneBuilder b;
        b.AddMaterial({0.8, 0.6, 0.2});
        std::vector<Vec3> positions = model;
        if (helpers) positions.insert(positions.end(), {{0, 0, 0}, {9, 4, 0}, {-3, 0, 7}});
        Mesh& m = b.AddMesh(positions);
        b.AddQuad(m, 0, 0);
        b.AddQuad(m, 4, 0);
        if (helpers) b.AddMesh({{-12, 5, -6}, {4, -9, 3}});
        Session s(&b.scene(), kWidth, kHeight);
        EXPECT_TRUE(s.loaded());
        return s.Render(kHeight);
    };
    const Picture alone = draw(false), withHelpers = draw(true);
    int covered = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) covered += alone.Drawn(x, y);
    EXPECT_GT(covered, kWidth * kHeight / 4);
    EXPECT_TRUE(alone.bgra == withHelpers.bgra);
}

}  // namespace
}  // namespace runtime_test
