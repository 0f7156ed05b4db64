#include "bench/llvmpipe_render.h"
#include "platform/runtime/core/texture/texture_sampling.h"
#include "tests/bench/view_projection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(PictureSpread, FindsWhereTheDrawnPixelsLie) {
    struct Case {
        const char* name;
        std::vector<int> drawn;  // pixel positions in a 4 x 2 image, row by row
        PictureSpread expected;
    };
    const Case cases[] = {
        {"nothing", {}, {0.0, 0.0, 0.0}},
        {"everything", {0, 1, 2, 3, 4, 5, 6, 7}, {1.0, 0.5, 0.5}},
        {"top left", {0}, {0.125, 0.125, 0.25}},
        {"bottom row's right half", {6, 7}, {0.25, 0.75, 0.75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> rgba(4 * 2 * 4, 0);
        // Colour without alpha is background, as the clear leaves it.
        for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = 200;
        for (const int p : c.drawn) rgba[4 * p + 3] = 255;
        const PictureSpread spread = SpreadOf(rgba, 4, 2);
        EXPECT_DOUBLE_EQ(spread.coverage, c.expected.coverage);
        EXPECT_DOUBLE_EQ(spread.centreX, c.expected.centreX);
        EXPECT_DOUBLE_EQ(spread.centreY, c.expected.centreY);
    }
}

class LlvmpipeDrawing : public ::testing::Test {
protected:
    static constexpr int kSize = 192;
    BenchMesh mesh = MakeBenchMesh(20'000);
};

// The knot is drawn where the camera puts it: the drawn pixels' box is the
// box of the projected vertices (which also shows that rows come top first,
// since the knot's picture is not symmetric top to bottom), it is lit, and
// the picture is about the image's middle.
TEST_F(LlvmpipeDrawing, DrawsTheKnotWhereTheCameraPutsIt) {
  for (const int samples : {1, 4}) {
    SCOPED_TRACE(samples);
    const BenchCamera camera = FramingCamera(mesh);
    std::string error;
    const auto renderer = LlvmpipeRenderer::Open(mesh, camera, kSize, kSize, samples, BenchLook::plain, 1, error);
    ASSERT_NE(renderer, nullptr) << error;
    std::vector<uint8_t> image;
    ASSERT_GE(renderer->DrawFrame(1, &image), 0.0);
    const PictureSpread spread = SpreadOf(image, kSize, kSize);
    EXPECT_GT(spread.coverage, 0.2);
    EXPECT_LT(spread.coverage, 0.8);
    EXPECT_NEAR(spread.centreX, 0.5, 0.1);
    EXPECT_NEAR(spread.centreY, 0.5, 0.1);

    double left = kSize, right = 0, top = kSize, bottom = 0;
    for (std::size_t i = 0; i < mesh.positions.size(); i += 3) {
        const ViewPoint v = InView(camera, 1.0, mesh.positions[i], mesh.positions[i + 1], mesh.positions[i + 2]);
        const double column = (v.x + 1.0) * 0.5 * kSize, row = (1.0 - v.y) * 0.5 * kSize;
        left = std::min(left, column), right = std::max(right, column);
        top = std::min(top, row), bottom = std::max(bottom, row);
    }
    int drawnLeft = kSize, drawnRight = -1, drawnTop = kSize, drawnBottom = -1, lit = 0, drawn = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const std::size_t at = (std::size_t(y) * kSize + x) * 4;
            if (image[at + 3] == 0) continue;
            drawnLeft = std::min(drawnLeft, x), drawnRight = std::max(drawnRight, x);
            drawnTop = std::min(drawnTop, y), drawnBottom = std::max(drawnBottom, y);
            ++drawn;
            lit += image[at] > 120;
            // The material is orange: red over blue wherever it is lit.
            EXPECT_GE(image[at], image[at + 2]) << x << "," << y;
        }
    }
    EXPECT_NEAR(drawnLeft, left, 1.5);
    EXPECT_NEAR(drawnRight + 1, right, 1.5);
    EXPECT_NEAR(drawnTop, top, 1.5);
    EXPECT_NEAR(drawnBottom + 1, bottom, 1.5);
    EXPECT_GT(top, 2.0);  // the box says something only with room around it
    EXPECT_GT(lit, drawn / 4);
  }
}

// Several samples give edges partial alpha, one sample none; nothing of
// the mapped look is opaque.
TEST_F(LlvmpipeDrawing, SamplesAndLookShowInThePicture) {
    struct Case {
        int samples;
        BenchLook look;
        bool partialAlpha;
    };
    for (const Case c : {Case{1, BenchLook::plain, false}, Case{4, BenchLook::plain, true},
                         Case{4, BenchLook::mappedTranslucent, true}}) {
        SCOPED_TRACE(c.samples);
        std::string error;
        const auto renderer =
            LlvmpipeRenderer::Open(mesh, FramingCamera(mesh), kSize, kSize, c.samples, c.look, 1, error);
        ASSERT_NE(renderer, nullptr) << error;
        std::vector<uint8_t> image;
        ASSERT_GE(renderer->DrawFrame(1, &image), 0.0);
        int partial = 0, full = 0;
        for (std::size_t i = 3; i < image.size(); i += 4) {
            partial += image[i] > 0 && image[i] < 255;
            full += image[i] == 255;
        }
        if (c.look == BenchLook::mappedTranslucent) {
            EXPECT_EQ(full, 0) << "nothing is opaque";
        } else {
            EXPECT_GT(full, 0);
            EXPECT_EQ(partial > 0, c.partialAlpha);
        }
    }
}

// A band host gets the picture as one that takes the image at once,
// whether the bands divide the height or the last one is shorter.
TEST_F(LlvmpipeDrawing, BandsAssembleTheImageDrawnAtOnce) {
    std::string error;
    const auto renderer = LlvmpipeRenderer::Open(mesh, FramingCamera(mesh), kSize, kSize, 4, BenchLook::plain, 1, error);
    ASSERT_NE(renderer, nullptr) << error;
    std::vector<uint8_t> whole;
    ASSERT_GE(renderer->DrawFrame(1, &whole), 0.0);
    for (const int bands : {2, 7, 16}) {
        SCOPED_TRACE(bands);
        std::vector<uint8_t> banded;
        ASSERT_GE(renderer->DrawFrame(bands, &banded), 0.0);
        ASSERT_EQ(banded.size(), whole.size());
        // The same pixels are covered; shading may round one level apart,
        // since a moved viewport interpolates from other origins.
        std::size_t uncovered = 0, off = 0;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            if (i % 4 == 3) {
                uncovered += banded[i] != whole[i];
            } else {
                off += std::abs(banded[i] - whole[i]) > 1;
            }
        }
        EXPECT_EQ(uncovered, 0u);
        EXPECT_EQ(off, 0u);
    }
}

// Asked for the anisotropy that the runtime filters maps with, llvmpipe
// filters the slanted map otherwise than trilinearly (so the benchmark's
// like-for-like figure times other work): the same pixels are covered, and
// the colours of many of them change, where the tube turns away from the
// view. More anisotropy than llvmpipe offers is refused, where GL would
// take less without a word.
TEST_F(LlvmpipeDrawing, AnisotropicFilteringChangesTheSlantedMap) {
    const auto draw = [this](int anisotropy, std::vector<uint8_t>& image) {
        std::string error;
        const auto renderer = LlvmpipeRenderer::Open(mesh, FramingCamera(mesh), kSize, kSize, 4,
                                                     BenchLook::mappedTranslucent, anisotropy, error);
        ASSERT_NE(renderer, nullptr) << error;
        ASSERT_GE(renderer->DrawFrame(1, &image), 0.0);
    };
    std::vector<uint8_t> trilinear, anisotropic;
    draw(1, trilinear);
    draw(rt3d::kMaxAnisotropicTaps, anisotropic);
    ASSERT_EQ(trilinear.size(), anisotropic.size());
    std::size_t covered = 0, coverageOff = 0, changed = 0;
    for (std::size_t i = 0; i < trilinear.size(); i += 4) {
        covered += trilinear[i + 3] != 0;
        coverageOff += trilinear[i + 3] != anisotropic[i + 3];
        int change = 0;
        for (int k = 0; k < 3; ++k) change += std::abs(trilinear[i + k] - anisotropic[i + k]);
        changed += change > 6;
    }
    EXPECT_EQ(coverageOff, 0u);
    EXPECT_GT(covered, trilinear.size() / 4 / 5);
    EXPECT_GT(changed, covered / 40) << "of " << covered << " covered pixels";

    std::string error;
    EXPECT_EQ(LlvmpipeRenderer::Open(mesh, FramingCamera(mesh), kSize, kSize, 4, BenchLook::mappedTranslucent, 1000,
                                     error),
              nullptr);
    EXPECT_NE(error.find("at most"), std::string::npos) << error;
}

}  // namespace
