// The four-lane type and the functions of it that shading and sampling
// build on: the lanes stay apart, selects and conversions keep the
// processor's answers at the edges (NaN, out of range), and the fitted
// log2 and exp2 stay within what they promise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/runtime/core/math/lane_math.h"

namespace {

using rt3d::IntLanes;
using rt3d::Lanes;

// Comparing bits tells -0.0 from 0.0 and lets a NaN match itself, neither of which == does on
// floats.
uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(Lanes, SelectsTakeEachLaneBitForBitFromItsSide) {
    // Lane 1 holds zeros of opposite sign, so a lane taken from the wrong side shows up there only
    // in its sign bit.
    const Lanes yes{1.5f, -0.0f, kNaN, 7}, no{-2, 0.0f, 3, kInfinity};
    const IntLanes mask = Lanes{1, 0, 1, 0} > 0.5f;
    const Lanes chosen = rt3d::Select(mask, yes, no);
    const Lanes only = rt3d::Only(mask, yes);
    const float expected[4] = {1.5f, 0.0f, kNaN, kInfinity};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Bits(chosen[k]), Bits(expected[k]));
        // Outside the mask every bit must be clear: lane 1 of yes is -0.0, whose sign bit would
        // remain if it leaked through.
        EXPECT_EQ(Bits(only[k]), k % 2 == 0 ? Bits(yes[k]) : 0u);
    }
    // Lane k becomes bit k, so lanes 0 and 2 give 1 + 4 = 5.
    EXPECT_EQ(rt3d::MaskBits(mask), 0b0101);
    EXPECT_TRUE(rt3d::Any(mask));
    EXPECT_FALSE(rt3d::All(mask));
    EXPECT_TRUE(rt3d::All(mask | ~mask));
}

TEST(Lanes, MinAndMaxAnswerTheSecondWhereEitherIsNaN) {
    // The order of the arguments matters: NaN against 5 gives 5, but 3 against NaN gives NaN.
    // Zeros compare equal, so lane 3 also answers the second, +0.0, for both functions.
    const Lanes a{1, kNaN, 3, -0.0f}, b{2, 5, kNaN, 0.0f};
    const Lanes low = rt3d::Min(a, b), high = rt3d::Max(a, b);
    const float lows[4] = {1, 5, kNaN, 0.0f}, highs[4] = {2, 5, kNaN, 0.0f};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Bits(low[k]), Bits(lows[k]));
        EXPECT_EQ(Bits(high[k]), Bits(highs[k]));
    }
}

TEST(Lanes, ConversionsToWholeNumbers) {
    struct Case {
        float value;
        int32_t truncated, rounded;
        float floor;
    };
    // Rounding sends halves to the even neighbour: 2.5 to 2, but 3.5 to 4. NaN and values outside
    // int32_t convert to INT32_MIN, yet the floor must still return them unchanged. From 2^23
    // upwards a float has no fraction, so 8388609 is its own floor.
    const Case cases[] = {
        {2.5f, 2, 2, 2},          {-2.5f, -2, -2, -3},   {3.5f, 3, 4, 3},      {-0.25f, 0, 0, -1},
        {1e10f, INT32_MIN, INT32_MIN, 1e10f}, {-1e10f, INT32_MIN, INT32_MIN, -1e10f},
        {8388609.0f, 8388609, 8388609, 8388609.0f}, {kNaN, INT32_MIN, INT32_MIN, kNaN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Lanes v = rt3d::Splat(c.value);
        EXPECT_EQ(rt3d::Truncated(v)[2], c.truncated);
        EXPECT_EQ(rt3d::Rounded(v)[1], c.rounded);
        EXPECT_EQ(Bits(rt3d::Floor4(v)[3]), Bits(c.floor));
    }
}

TEST(Lanes, TransposeTurnsRowsIntoColumns) {
    Lanes r[4];
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) r[j][k] = static_cast<float>(10 * j + k);
    // Works in place: r[1][2] goes in as 12 and comes out as 21.
    rt3d::Transpose(r[0], r[1], r[2], r[3]);
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(r[j][k], static_cast<float>(10 * k + j)) << j << ", " << k;
}

TEST(Lanes, PairProductsAddNeighbouringWords) {
    const rt3d::WordLanes a{255, 0, 255, 255, 1, 2, -3, 4}, b{256, 7, 1, 255, 100, 1000, 10, 1};
    const IntLanes sum = rt3d::PairProducts(a, b);
    // 65280 doesn't fit a signed 16-bit word, so the products must be widened before they are
    // added.
    EXPECT_EQ(sum[0], 255 * 256);
    EXPECT_EQ(sum[1], 255 + 255 * 255);
    EXPECT_EQ(sum[2], 100 + 2000);
    EXPECT_EQ(sum[3], -30 + 4);
}

TEST(Lanes, FittedLogAndPowerStayWithinTheirBounds) {
    // Exact at powers of two; within 1e-5 elsewhere over many octaves.
    for (int e = -100; e <= 100; e += 7) {
        const float x = std::ldexp(1.0f, e);
        EXPECT_EQ(rt3d::Log2Of4(rt3d::Splat(x))[0], static_cast<float>(e)) << e;
    }
    for (float x = 1e-6f; x < 1e6f; x *= 1.37f)
        EXPECT_NEAR(rt3d::Log2Of4(rt3d::Splat(x))[1], std::log2(x), 1e-5) << x;
    // Infinity has exponent field 255 and a zero fraction; 255 less the bias of 127 gives 128.
    EXPECT_EQ(rt3d::Log2Of4(rt3d::Splat(kInfinity))[0], 128.0f);
    // 2^x for x <= 0, relatively within 2e-7 (and a few roundings).
    for (float x = -125.9f; x <= 0; x += 0.731f) {
        const double exact = std::exp2(static_cast<double>(x));
        // The quotient measures relative error; near 2^-125.9 an absolute tolerance would accept
        // even zero.
        EXPECT_NEAR(rt3d::Exp2Of4(rt3d::Splat(x))[2] / exact, 1.0, 1e-6) << x;
    }
    // Powers below -126, the smallest normal exponent, are held at that limit.
    EXPECT_EQ(rt3d::Exp2Of4(rt3d::Splat(-1000))[0], rt3d::Exp2Of4(rt3d::Splat(-126))[0]);
}

TEST(Lanes, EachLaneIsNormalisedOnItsOwn) {
    // Lane 0 is (3, 4, 0) with length 5. Lane 2's squared length, about 1e-40, is below the
    // smallest normal float and lane 3's is infinite, so both must take the fallback.
    const rt3d::F3x4 a{{3, 0, 1e-20f, kInfinity}, {4, 0, 0, 0}, {0, 2, 0, 0}};
    const rt3d::F3x4 fallback = rt3d::Broadcast(rt3d::F3{0, 0, 1});
    const rt3d::F3x4 n = rt3d::NormalizeFastOr4(a, fallback);
    EXPECT_NEAR(n.x[0], 0.6f, 1e-6);
    EXPECT_NEAR(n.y[0], 0.8f, 1e-6);
    EXPECT_NEAR(n.z[1], 1.0f, 1e-6);
    for (int k : {2, 3}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(n.x[k], 0.0f);
        EXPECT_EQ(n.z[k], 1.0f);
    }
}

}  // namespace
