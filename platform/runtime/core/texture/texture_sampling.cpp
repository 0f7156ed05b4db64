#include "platform/runtime/core/texture/texture_sampling.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/runtime/core/math/lane_math.h"

namespace rt3d {
namespace {

constexpr int kLinearSteps = 4096;

// LinearOf over 0..255, in kLinearSteps steps.
const std::array<float, kLinearSteps + 1>& FineLinearTable() {
    static const std::array<float, kLinearSteps + 1> table = [] {
        std::array<float, kLinearSteps + 1> t{};
        for (int i = 0; i <= kLinearSteps; ++i) t[i] = LinearOf(static_cast<float>(i) / kLinearSteps);
        return t;
    }();
    return table;
}

// The channels of two texels as words, the left one's and the right
// one's by turns.
inline WordLanes Interleaved(const uint8_t* left, const uint8_t* right) {
    int32_t l, r;
    std::memcpy(&l, left, sizeof l);
    std::memcpy(&r, right, sizeof r);
    const ByteLanes pair = __builtin_shufflevector((ByteLanes)IntLanes{l, 0, 0, 0}, (ByteLanes)IntLanes{r, 0, 0, 0}, 0, 16, 1, 17,
                                        2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    return (WordLanes)__builtin_shufflevector(pair, ByteLanes{}, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}

// Where each lane's (u, v) falls within one repeat of the map, from 0 to
// 1 across and down (rows are stored from the top): the same on every
// level, so worked out once for a footprint's levels.
struct Wrapped {
    Lanes xy[2];
};

[[gnu::always_inline]] inline Wrapped WrappedOf(Lanes u, Lanes v) {
    Wrapped w{{u, 1.0f - v}};
#pragma GCC unroll 2
    for (Lanes& c : w.xy) {
        c -= Floor4(c);
        c = Only((c >= 0.0f) & (c < 1.0f), c);
    }
    return w;
}

// The bilinear mix of the four texels around each lane's wrapped point on
// that lane's level, in 256ths of the stored values (0 to 255 x 256). Inlined
// (as TexelsOf is): four texels handed back through memory cost more than
// the copies.
[[gnu::always_inline]] inline Texels Bilinear(const MipLevel* const (&level)[4], const Wrapped& at) {
    const IntLanes size[2] = {IntLanes{level[0]->width, level[1]->width, level[2]->width, level[3]->width},
                              IntLanes{level[0]->height, level[1]->height, level[2]->height, level[3]->height}};
    IntLanes first[2], second[2];
    Lanes weight[2];
#pragma GCC unroll 4
    for (int a = 0; a < 2; ++a) {
        const Lanes texel = at.xy[a] * ToFloat(size[a]) - 0.5f;
        const Lanes below = Floor4(texel);
        weight[a] = texel - below;
        first[a] = Truncated(below);
        first[a] += (first[a] < 0) & size[a];
        second[a] = first[a] + 1;
        second[a] -= ~(second[a] < size[a]) & size[a];
    }
    // Along a row in 8-bit fixed point, a lane's four channels at once:
    // the left and right texels interleaved, times 256 less the weight and
    // the weight, added in pairs. Down, in floating point.
    const IntLanes right = Rounded(weight[0] * 256.0f), weights = (256 - right) | (right << 16);
    Lanes lane[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        const std::size_t width = static_cast<std::size_t>(level[k]->width);
        const uint8_t* const texels = level[k]->rgba.data();
        const WordLanes across = (WordLanes)SplatInt(weights[k]);
        auto mixRow = [&](int32_t y) {
            const uint8_t* row = texels + static_cast<std::size_t>(y) * width * 4;
            return ToFloat(PairProducts(Interleaved(row + first[0][k] * 4, row + second[0][k] * 4), across));
        };
        const Lanes top = mixRow(first[1][k]), bottom = mixRow(second[1][k]);
        lane[k] = top + (bottom - top) * weight[1][k];
    }
    Transpose(lane[0], lane[1], lane[2], lane[3]);
    return {lane[0], lane[1], lane[2], lane[3]};
}

// The stored values as colours in linear light or as data, all 0 to 1.
[[gnu::always_inline]] inline Texels TexelsOf(const Texels& stored, TexelValues values) {
    const float scale = 1.0f / (255.0f * 256.0f);
    Texels out{stored.red * scale, stored.green * scale, stored.blue * scale, stored.alpha * scale};
    if (values == TexelValues::data) return out;
    const std::array<float, kLinearSteps + 1>& linear = FineLinearTable();
    const auto inLinearLight = [&linear](Lanes display) {
        const IntLanes step = Truncated(display * static_cast<float>(kLinearSteps) + 0.5f);
        return Lanes{linear[step[0]], linear[step[1]], linear[step[2]], linear[step[3]]};
    };
    return {inLinearLight(out.red), inLinearLight(out.green), inLinearLight(out.blue), out.alpha};
}

Lanes Mix(Lanes a, Lanes b, Lanes weight) { return a + (b - a) * weight; }

// The two levels each lane's footprint falls between, and its weight on
// the coarser one: chosen once for all the taps of a footprint.
struct Levels {
    const MipLevel* fine[4];
    const MipLevel* coarse[4];
    Lanes weights;
    bool blend;  // some lane's weight is not 0
};

[[gnu::always_inline]] inline Levels LevelsFor(const Texture& t, Lanes squaredFootprint) {
    Levels l;
    const int last = static_cast<int>(t.levels.size()) - 1;
    // A footprint under a texel (or NaN) takes the first level alone.
    const Lanes lod = Min(0.5f * Log2Of4(Max(squaredFootprint, Splat(1))), Splat(static_cast<float>(last)));
    const IntLanes level = Truncated(lod);
    l.weights = lod - ToFloat(level);
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        l.fine[k] = &t.levels[static_cast<std::size_t>(level[k])];
        l.coarse[k] = &t.levels[static_cast<std::size_t>(std::min(level[k] + 1, last))];
    }
    // The last level's weight is 0 (the level of detail stops there).
    l.blend = Any(l.weights != 0.0f);
    return l;
}

[[gnu::always_inline]] inline Texels SampleLevels(const Levels& l, Lanes u, Lanes v, TexelValues values) {
    const Wrapped at = WrappedOf(u, v);
    const Texels a = Bilinear(l.fine, at);
    if (!l.blend) return TexelsOf(a, values);
    // Lanes that need one level only mix it with weight 0, which leaves it
    // exactly as it is.
    const Texels b = Bilinear(l.coarse, at);
    return TexelsOf({Mix(a.red, b.red, l.weights), Mix(a.green, b.green, l.weights), Mix(a.blue, b.blue, l.weights),
                     Mix(a.alpha, b.alpha, l.weights)},
                    values);
}

}  // namespace

Texels SampleTrilinear(const Texture& t, Lanes u, Lanes v, Lanes squaredFootprint, TexelValues values) {
    return SampleLevels(LevelsFor(t, squaredFootprint), u, v, values);
}

Texels SampleFootprints(const Texture& t, const Footprints& at, TexelValues values) {
    auto squared = [](Lanes a, Lanes b) { return a * a + b * b; };
    const Lanes across = squared(at.uAcross * at.texelsPerU, at.vAcross * at.texelsPerV);
    const Lanes down = squared(at.uDown * at.texelsPerU, at.vDown * at.texelsPerV);
    const IntLanes acrossLonger = across >= down;
    const Lanes major = Max(across, down), minor = Min(across, down);
    // Each lane's number of taps: how many whole times the short axis goes
    // into the long one, at most kMaxAnisotropicTaps, so that a footprint
    // less than twice as long one way as the other takes one. A NaN (no
    // footprint known) gives one.
    const Lanes one = Splat(1);
    const Lanes ratio = major * (one / Max(minor, Splat(1e-30f)));
    const Lanes taps = Min(Floor4(Sqrt(Max(ratio, one))), Splat(static_cast<float>(kMaxAnisotropicTaps)));
    const int count = static_cast<int>(std::max(std::max(taps[0], taps[1]), std::max(taps[2], taps[3])));
    // Most footprints take one tap: taken here, not through a call that
    // hands its texels back through memory.
    if (count <= 1) return SampleLevels(LevelsFor(t, major), at.u, at.v, values);
    // Each tap covers its share of the long axis, and no less than the
    // short one.
    const Lanes share = Max(minor, major / (taps * taps));
    // The taps' centres span the long axis less one share, centred on the
    // pixel's centre: in lane units, from -spread to +spread.
    const Lanes spread = 0.5f * (one - one / taps);
    const Lanes axisU = Select(acrossLonger, at.uAcross, at.uDown);
    const Lanes axisV = Select(acrossLonger, at.vAcross, at.vDown);
    const Levels levels = LevelsFor(t, share);
    // The four lanes take as many taps as the most of them needs; a lane
    // spreads its own taps and counts no more, so that what it samples
    // does not depend on the pixels it is shaded beside. A lane of one tap
    // takes it at its own point, as it would alone, even where its axis is
    // not finite (no footprint known).
    const IntLanes several = taps > 1.0f;
    Texels sum{};
    for (int k = 0; k < count; ++k) {
        const Lanes along = spread * (2.0f * static_cast<float>(k) / (taps - 1.0f) - 1.0f);
        const Texels tap = SampleLevels(levels, at.u + Only(several, axisU * along),
                                        at.v + Only(several, axisV * along), values);
        const IntLanes counted = taps > static_cast<float>(k);
        sum = {sum.red + Only(counted, tap.red), sum.green + Only(counted, tap.green),
               sum.blue + Only(counted, tap.blue), sum.alpha + Only(counted, tap.alpha)};
    }
    const Lanes mean = one / taps;
    return {sum.red * mean, sum.green * mean, sum.blue * mean, sum.alpha * mean};
}

}  // namespace rt3d
