#include "platform/runtime/core/texture/texture_sampling.h"

#include <algorithm>
#include <array>
#include <cmath>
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

// The bilinear mix of the four texels around each lane's (u, v) on that
// lane's level, in 256ths of the stored values (0 to 255 x 256). Inlined
// (as TexelsOf is): four texels handed back through memory cost more than
// the copies.
[[gnu::always_inline]] inline Texels Bilinear(const MipLevel* const (&level)[4], __m128 u, __m128 v) {
    const __m128i size[2] = {_mm_setr_epi32(level[0]->width, level[1]->width, level[2]->width, level[3]->width),
                             _mm_setr_epi32(level[0]->height, level[1]->height, level[2]->height, level[3]->height)};
    const __m128 coordinate[2] = {u, _mm_sub_ps(_mm_set1_ps(1.0f), v)};
    alignas(16) int32_t first[2][4], second[2][4];
    __m128 weight[2];
#pragma GCC unroll 4
    for (int a = 0; a < 2; ++a) {
        __m128 wrapped = _mm_sub_ps(coordinate[a], Floor4(coordinate[a]));
        wrapped = _mm_and_ps(
            wrapped, _mm_and_ps(_mm_cmpge_ps(wrapped, _mm_setzero_ps()), _mm_cmplt_ps(wrapped, _mm_set1_ps(1.0f))));
        const __m128 texel = _mm_sub_ps(_mm_mul_ps(wrapped, _mm_cvtepi32_ps(size[a])), _mm_set1_ps(0.5f));
        const __m128 below = Floor4(texel);
        weight[a] = _mm_sub_ps(texel, below);
        __m128i low = _mm_cvttps_epi32(below);
        low = _mm_add_epi32(low, _mm_and_si128(_mm_cmplt_epi32(low, _mm_setzero_si128()), size[a]));
        __m128i high = _mm_add_epi32(low, _mm_set1_epi32(1));
        high = _mm_sub_epi32(high, _mm_andnot_si128(_mm_cmplt_epi32(high, size[a]), size[a]));
        _mm_store_si128(reinterpret_cast<__m128i*>(first[a]), low);
        _mm_store_si128(reinterpret_cast<__m128i*>(second[a]), high);
    }
    // Each lane's two texels of a row side by side, left then right. Nearly
    // always the right one follows the left one in every lane, and one load
    // fetches both.
    const __m128i next = _mm_add_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(first[0])), _mm_set1_epi32(1));
    const bool adjacent =
        _mm_movemask_epi8(_mm_cmpeq_epi32(next, _mm_load_si128(reinterpret_cast<const __m128i*>(second[0])))) == 0xFFFF;
    __m128i pair[2][4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        const std::size_t width = static_cast<std::size_t>(level[k]->width);
        const uint8_t* row[2] = {level[k]->rgba.data() + static_cast<std::size_t>(first[1][k]) * width * 4,
                                 level[k]->rgba.data() + static_cast<std::size_t>(second[1][k]) * width * 4};
#pragma GCC unroll 4
        for (int r = 0; r < 2; ++r) {
            if (adjacent) {
                pair[r][k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row[r] + first[0][k] * 4));
                continue;
            }
            int32_t left, right;
            std::memcpy(&left, row[r] + first[0][k] * 4, 4);
            std::memcpy(&right, row[r] + second[0][k] * 4, 4);
            pair[r][k] = _mm_unpacklo_epi32(_mm_cvtsi32_si128(left), _mm_cvtsi32_si128(right));
        }
    }
    // Along a row in 8-bit fixed point, a lane's four channels at once:
    // the left and right texels interleaved, times 256 less the weight and
    // the weight, added in pairs. Down, in floating point.
    const __m128i right = _mm_cvtps_epi32(_mm_mul_ps(weight[0], _mm_set1_ps(256.0f)));
    const __m128i weights = _mm_or_si128(_mm_sub_epi32(_mm_set1_epi32(256), right), _mm_slli_epi32(right, 16));
    const __m128i across[4] = {_mm_shuffle_epi32(weights, 0x00), _mm_shuffle_epi32(weights, 0x55),
                               _mm_shuffle_epi32(weights, 0xAA), _mm_shuffle_epi32(weights, 0xFF)};
    const __m128 down[4] = {_mm_shuffle_ps(weight[1], weight[1], 0x00), _mm_shuffle_ps(weight[1], weight[1], 0x55),
                            _mm_shuffle_ps(weight[1], weight[1], 0xAA), _mm_shuffle_ps(weight[1], weight[1], 0xFF)};
    __m128 lane[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        auto mixRow = [&](__m128i texels) {
            const __m128i interleaved = _mm_unpacklo_epi8(texels, _mm_srli_si128(texels, 4));
            return _mm_cvtepi32_ps(_mm_madd_epi16(_mm_unpacklo_epi8(interleaved, _mm_setzero_si128()), across[k]));
        };
        const __m128 top = mixRow(pair[0][k]), bottom = mixRow(pair[1][k]);
        lane[k] = _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), down[k]));
    }
    _MM_TRANSPOSE4_PS(lane[0], lane[1], lane[2], lane[3]);
    return {lane[0], lane[1], lane[2], lane[3]};
}

// The stored values as colours in linear light or as data, all 0 to 1.
[[gnu::always_inline]] inline Texels TexelsOf(const Texels& stored, TexelValues values) {
    const __m128 scale = _mm_set1_ps(1.0f / (255.0f * 256.0f));
    Texels out{_mm_mul_ps(stored.red, scale), _mm_mul_ps(stored.green, scale), _mm_mul_ps(stored.blue, scale),
               _mm_mul_ps(stored.alpha, scale)};
    if (values == TexelValues::data) return out;
    const std::array<float, kLinearSteps + 1>& linear = FineLinearTable();
    const auto inLinearLight = [&linear](__m128 display) {
        alignas(16) int32_t step[4];
        const __m128 scaled = _mm_add_ps(_mm_mul_ps(display, _mm_set1_ps(kLinearSteps)), _mm_set1_ps(0.5f));
        _mm_store_si128(reinterpret_cast<__m128i*>(step), _mm_cvttps_epi32(scaled));
        return _mm_setr_ps(linear[step[0]], linear[step[1]], linear[step[2]], linear[step[3]]);
    };
    return {inLinearLight(out.red), inLinearLight(out.green), inLinearLight(out.blue), out.alpha};
}

__m128 Mix(__m128 a, __m128 b, __m128 weight) { return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), weight)); }

// The two levels each lane's footprint falls between, and its weight on
// the coarser one: chosen once for all the taps of a footprint.
struct Levels {
    const MipLevel* fine[4];
    const MipLevel* coarse[4];
    __m128 weights;
    bool blend;  // some lane's weight is not 0
};

[[gnu::always_inline]] inline Levels LevelsFor(const Texture& t, __m128 squaredFootprint) {
    Levels l;
    const int last = static_cast<int>(t.levels.size()) - 1;
    // A footprint under a texel (or NaN) takes the first level alone.
    const __m128 lod = _mm_min_ps(_mm_mul_ps(_mm_set1_ps(0.5f), Log2Of4(_mm_max_ps(squaredFootprint, _mm_set1_ps(1)))),
                                  _mm_set1_ps(static_cast<float>(last)));
    const __m128i fineLevel = _mm_cvttps_epi32(lod);
    l.weights = _mm_sub_ps(lod, _mm_cvtepi32_ps(fineLevel));
    alignas(16) int32_t level[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(level), fineLevel);
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        l.fine[k] = &t.levels[static_cast<std::size_t>(level[k])];
        l.coarse[k] = &t.levels[static_cast<std::size_t>(std::min(level[k] + 1, last))];
    }
    // The last level's weight is 0 (the level of detail stops there).
    l.blend = _mm_movemask_ps(_mm_cmpneq_ps(l.weights, _mm_setzero_ps())) != 0;
    return l;
}

[[gnu::always_inline]] inline Texels SampleLevels(const Levels& l, __m128 u, __m128 v, TexelValues values) {
    const Texels a = Bilinear(l.fine, u, v);
    if (!l.blend) return TexelsOf(a, values);
    // Lanes that need one level only mix it with weight 0, which leaves it
    // exactly as it is.
    const Texels b = Bilinear(l.coarse, u, v);
    return TexelsOf({Mix(a.red, b.red, l.weights), Mix(a.green, b.green, l.weights), Mix(a.blue, b.blue, l.weights),
                     Mix(a.alpha, b.alpha, l.weights)},
                    values);
}

}  // namespace

Texels SampleTrilinear(const Texture& t, __m128 u, __m128 v, __m128 squaredFootprint, TexelValues values) {
    return SampleLevels(LevelsFor(t, squaredFootprint), u, v, values);
}

Texels SampleFootprints(const Texture& t, const Footprints& at, TexelValues values) {
    auto squared = [](__m128 a, __m128 b) { return _mm_add_ps(_mm_mul_ps(a, a), _mm_mul_ps(b, b)); };
    const __m128 perU = _mm_set1_ps(at.texelsPerU), perV = _mm_set1_ps(at.texelsPerV);
    const __m128 across = squared(_mm_mul_ps(at.uAcross, perU), _mm_mul_ps(at.vAcross, perV));
    const __m128 down = squared(_mm_mul_ps(at.uDown, perU), _mm_mul_ps(at.vDown, perV));
    const __m128 acrossLonger = _mm_cmpge_ps(across, down);
    const __m128 major = _mm_max_ps(across, down), minor = _mm_min_ps(across, down);
    // Each lane's number of taps: how many whole times the short axis goes
    // into the long one, at most kMaxAnisotropicTaps, so that a footprint
    // less than twice as long one way as the other takes one. A NaN (no
    // footprint known) gives one.
    const __m128 one = _mm_set1_ps(1);
    const __m128 ratio = _mm_mul_ps(major, _mm_div_ps(one, _mm_max_ps(minor, _mm_set1_ps(1e-30f))));
    const __m128 taps =
        _mm_min_ps(Floor4(_mm_sqrt_ps(_mm_max_ps(ratio, one))), _mm_set1_ps(static_cast<float>(kMaxAnisotropicTaps)));
    alignas(16) float tapsOf[4];
    _mm_store_ps(tapsOf, taps);
    const int count =
        static_cast<int>(std::max(std::max(tapsOf[0], tapsOf[1]), std::max(tapsOf[2], tapsOf[3])));
    if (count <= 1) return SampleTrilinear(t, at.u, at.v, major, values);
    // Each tap covers its share of the long axis, and no less than the
    // short one.
    const __m128 share = _mm_max_ps(minor, _mm_div_ps(major, _mm_mul_ps(taps, taps)));
    // The taps' centres span the long axis less one share, centred on the
    // pixel's centre: in lane units, from -spread to +spread.
    const __m128 spread = _mm_mul_ps(_mm_set1_ps(0.5f), _mm_sub_ps(one, _mm_div_ps(one, taps)));
    const __m128 axisU = Select(acrossLonger, at.uAcross, at.uDown);
    const __m128 axisV = Select(acrossLonger, at.vAcross, at.vDown);
    const Levels levels = LevelsFor(t, share);
    Texels sum{_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    for (int k = 0; k < count; ++k) {
        const __m128 along = _mm_mul_ps(spread, _mm_set1_ps(2.0f * static_cast<float>(k) / (count - 1) - 1.0f));
        const Texels tap = SampleLevels(levels, _mm_add_ps(at.u, _mm_mul_ps(axisU, along)),
                                        _mm_add_ps(at.v, _mm_mul_ps(axisV, along)), values);
        sum = {_mm_add_ps(sum.red, tap.red), _mm_add_ps(sum.green, tap.green), _mm_add_ps(sum.blue, tap.blue),
               _mm_add_ps(sum.alpha, tap.alpha)};
    }
    const __m128 mean = _mm_set1_ps(1.0f / static_cast<float>(count));
    return {_mm_mul_ps(sum.red, mean), _mm_mul_ps(sum.green, mean), _mm_mul_ps(sum.blue, mean),
            _mm_mul_ps(sum.alpha, mean)};
}

}  // namespace rt3d
