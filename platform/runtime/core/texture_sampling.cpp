#include "platform/runtime/core/texture_sampling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/runtime/core/lane_math.h"

namespace rt3d {
namespace {

// std::floor for the values texture coordinates mostly hold, without the
// library call that SSE2 alone needs for it.
float Floor(float x) {
    if (!(std::fabs(x) < 8388608.0f)) return std::floor(x);
    const float truncated = static_cast<float>(static_cast<int32_t>(x));
    return truncated > x ? truncated - 1.0f : truncated;
}

// The bilinear mix of the four texels around (u, v) as they are stored
// (0 to 255), in red, green, blue and alpha lanes. Kept in registers: a
// record handed back through memory here stalls the loads that follow.
__m128 Bilinear(const MipLevel& level, float u, float v) {
    // Along one axis: the first of the two texels, the second, and the
    // weight of the second.
    int first[2], second[2];
    float weight[2];
    // Rows are stored from the top; v = 0 is the bottom edge.
    const float coordinate[2] = {u, 1.0f - v};
    const int size[2] = {level.width, level.height};
    for (int a = 0; a < 2; ++a) {
        float wrapped = coordinate[a] - Floor(coordinate[a]);
        if (!(wrapped >= 0.0f && wrapped < 1.0f)) wrapped = 0;  // NaN and the rounding of huge values
        const float texel = wrapped * static_cast<float>(size[a]) - 0.5f;
        const float below = Floor(texel);
        first[a] = static_cast<int>(below);
        weight[a] = texel - below;
        if (first[a] < 0) first[a] += size[a];
        second[a] = first[a] + 1;
        if (second[a] >= size[a]) second[a] -= size[a];
    }
    const uint8_t* row0 = level.rgba.data() + static_cast<std::size_t>(first[1]) * level.width * 4;
    const uint8_t* row1 = level.rgba.data() + static_cast<std::size_t>(second[1]) * level.width * 4;
    auto texel = [](const uint8_t* p) {
        int32_t bytes;
        std::memcpy(&bytes, p, 4);
        const __m128i zero = _mm_setzero_si128();
        const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
        return _mm_cvtepi32_ps(wide);
    };
    const __m128 wx = _mm_set1_ps(weight[0]), wy = _mm_set1_ps(weight[1]);
    const __m128 a = texel(row0 + first[0] * 4), b = texel(row0 + second[0] * 4);
    const __m128 c = texel(row1 + first[0] * 4), d = texel(row1 + second[0] * 4);
    const __m128 top = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), wx));
    const __m128 bottom = _mm_add_ps(c, _mm_mul_ps(_mm_sub_ps(d, c), wx));
    return _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), wy));
}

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

// The stored values as colours in linear light or as data, all 0 to 1.
Texel TexelOf(__m128 stored, TexelValues values) {
    alignas(16) float out[4];
    _mm_store_ps(out, _mm_mul_ps(stored, _mm_set1_ps(1.0f / 255.0f)));
    if (values == TexelValues::data) return {{out[0], out[1], out[2]}, out[3]};
    const std::array<float, kLinearSteps + 1>& linear = FineLinearTable();
    auto colour = [&](float display) { return linear[static_cast<int>(display * kLinearSteps + 0.5f)]; };
    return {{colour(out[0]), colour(out[1]), colour(out[2])}, out[3]};
}


// The four texels around each lane's (u, v) on that lane's level, mixed as
// Bilinear mixes them, in stored values (0 to 255).
Texels4 BilinearFour(const MipLevel* const (&level)[4], __m128 u, __m128 v) {
    const __m128i size[2] = {_mm_setr_epi32(level[0]->width, level[1]->width, level[2]->width, level[3]->width),
                             _mm_setr_epi32(level[0]->height, level[1]->height, level[2]->height, level[3]->height)};
    const __m128 coordinate[2] = {u, _mm_sub_ps(_mm_set1_ps(1.0f), v)};
    alignas(16) int32_t first[2][4], second[2][4];
    __m128 weight[2];
    for (int a = 0; a < 2; ++a) {
        __m128 wrapped = _mm_sub_ps(coordinate[a], Floor4(coordinate[a]));
        wrapped = _mm_and_ps(wrapped, _mm_and_ps(_mm_cmpge_ps(wrapped, _mm_setzero_ps()), _mm_cmplt_ps(wrapped, _mm_set1_ps(1.0f))));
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
    // The corners above left, above right, below left and below right,
    // four lanes each. Nearly always the right texel follows the left one
    // in every lane, and one load fetches both.
    __m128i corner[4];
    const __m128i next = _mm_add_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(first[0])), _mm_set1_epi32(1));
    const bool adjacent =
        _mm_movemask_epi8(_mm_cmpeq_epi32(next, _mm_load_si128(reinterpret_cast<const __m128i*>(second[0])))) == 0xFFFF;
    const uint8_t* row[2][4];
    for (int k = 0; k < 4; ++k) {
        const std::size_t width = static_cast<std::size_t>(level[k]->width);
        row[0][k] = level[k]->rgba.data() + static_cast<std::size_t>(first[1][k]) * width * 4;
        row[1][k] = level[k]->rgba.data() + static_cast<std::size_t>(second[1][k]) * width * 4;
    }
    if (adjacent) {
        for (int r = 0; r < 2; ++r) {
            __m128i pair[4];  // left and right texel of a lane
            for (int k = 0; k < 4; ++k) pair[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row[r][k] + first[0][k] * 4));
            const __m128 low = _mm_castsi128_ps(_mm_unpacklo_epi64(pair[0], pair[1]));
            const __m128 high = _mm_castsi128_ps(_mm_unpacklo_epi64(pair[2], pair[3]));
            corner[2 * r] = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
            corner[2 * r + 1] = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
        }
    } else {
        alignas(16) uint32_t texel[4][4];
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 4; ++k) {
                std::memcpy(&texel[2 * r][k], row[r][k] + first[0][k] * 4, 4);
                std::memcpy(&texel[2 * r + 1][k], row[r][k] + second[0][k] * 4, 4);
            }
        for (int c = 0; c < 4; ++c) corner[c] = _mm_load_si128(reinterpret_cast<const __m128i*>(texel[c]));
    }
    __m128 channel[4][4];
    const __m128i byte = _mm_set1_epi32(0xFF);
    for (int c = 0; c < 4; ++c) {
        const __m128i texels = corner[c];
        channel[c][0] = _mm_cvtepi32_ps(_mm_and_si128(texels, byte));
        channel[c][1] = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(texels, 8), byte));
        channel[c][2] = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(texels, 16), byte));
        channel[c][3] = _mm_cvtepi32_ps(_mm_srli_epi32(texels, 24));
    }
    __m128 mixed[4];
    for (int k = 0; k < 4; ++k) {
        const __m128 top = _mm_add_ps(channel[0][k], _mm_mul_ps(_mm_sub_ps(channel[1][k], channel[0][k]), weight[0]));
        const __m128 bottom = _mm_add_ps(channel[2][k], _mm_mul_ps(_mm_sub_ps(channel[3][k], channel[2][k]), weight[0]));
        mixed[k] = _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), weight[1]));
    }
    return {mixed[0], mixed[1], mixed[2], mixed[3]};
}

// TexelOf, four at once.
Texels4 TexelsOf(const Texels4& stored, TexelValues values) {
    const __m128 scale = _mm_set1_ps(1.0f / 255.0f);
    Texels4 out{_mm_mul_ps(stored.red, scale), _mm_mul_ps(stored.green, scale), _mm_mul_ps(stored.blue, scale),
                _mm_mul_ps(stored.alpha, scale)};
    if (values == TexelValues::data) return out;
    const std::array<float, kLinearSteps + 1>& linear = FineLinearTable();
    for (__m128* c : {&out.red, &out.green, &out.blue}) {
        alignas(16) int32_t step[4];
        const __m128 scaled = _mm_add_ps(_mm_mul_ps(*c, _mm_set1_ps(kLinearSteps)), _mm_set1_ps(0.5f));
        _mm_store_si128(reinterpret_cast<__m128i*>(step), _mm_cvttps_epi32(scaled));
        *c = _mm_setr_ps(linear[step[0]], linear[step[1]], linear[step[2]], linear[step[3]]);
    }
    return out;
}

__m128 Mix(__m128 a, __m128 b, __m128 weight) { return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), weight)); }

}  // namespace

Texel SampleTrilinear(const Texture& t, float u, float v, float squaredFootprint, TexelValues values) {
    const int last = static_cast<int>(t.levels.size()) - 1;
    const float lod = squaredFootprint > 1 ? std::min(0.5f * std::log2(squaredFootprint), static_cast<float>(last)) : 0.0f;
    if (!(lod > 0)) return TexelOf(Bilinear(t.levels[0], u, v), values);
    const int fine = std::min(static_cast<int>(lod), last), coarse = std::min(fine + 1, last);
    const float weight = lod - static_cast<float>(fine);
    const __m128 a = Bilinear(t.levels[static_cast<std::size_t>(fine)], u, v);
    if (weight == 0 || coarse == fine) return TexelOf(a, values);
    const __m128 b = Bilinear(t.levels[static_cast<std::size_t>(coarse)], u, v);
    return TexelOf(_mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), _mm_set1_ps(weight))), values);
}


Texels4 SampleTrilinearFour(const Texture& t, __m128 u, __m128 v, __m128 squaredFootprint, TexelValues values) {
    const int last = static_cast<int>(t.levels.size()) - 1;
    alignas(16) float footprint[4], weight[4];
    _mm_store_ps(footprint, squaredFootprint);
    const MipLevel* fine[4];
    const MipLevel* coarse[4];
    bool blend = false;
    for (int k = 0; k < 4; ++k) {
        const float lod = footprint[k] > 1 ? std::min(0.5f * std::log2(footprint[k]), static_cast<float>(last)) : 0.0f;
        const int f = lod > 0 ? std::min(static_cast<int>(lod), last) : 0, c = lod > 0 ? std::min(f + 1, last) : 0;
        weight[k] = lod > 0 ? lod - static_cast<float>(f) : 0.0f;
        fine[k] = &t.levels[static_cast<std::size_t>(f)];
        coarse[k] = &t.levels[static_cast<std::size_t>(c)];
        blend = blend || (weight[k] != 0 && c != f);
    }
    const Texels4 a = BilinearFour(fine, u, v);
    if (!blend) return TexelsOf(a, values);
    // Lanes that need one level only mix it with itself or with weight 0,
    // which leaves it exactly as it is.
    const Texels4 b = BilinearFour(coarse, u, v);
    const __m128 w = _mm_load_ps(weight);
    return TexelsOf({Mix(a.red, b.red, w), Mix(a.green, b.green, w), Mix(a.blue, b.blue, w), Mix(a.alpha, b.alpha, w)},
                    values);
}

}  // namespace rt3d
