/*
 * Decodes images into textures with a chain of ever smaller levels, and samples them with
 * filtering in linear light. DecodeTexture checks the size before decoding, then has
 * BuildMipLevels derive the other levels; SampleTrilinear picks two levels by footprint and blends
 * a Bilinear result from each. Conversions between display bytes and linear values go through two
 * tables, each built on first use and only read afterwards.
 */
#include "platform/runtime/core/texture.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "platform/runtime/core/stb_image_decoder.h"

namespace rt3d {
namespace {

// Position along one axis: texel pair and the weight of the second.
struct Tap {
    // Both lie in 0 to size - 1, whatever the coordinate, so they can index texels directly.
    int first, second;
    float weight;
};

Tap TapOf(float coordinate, int size) {
    float wrapped = coordinate - std::floor(coordinate);
    // A tiny negative coordinate such as -1e-9 also rounds to exactly 1 here, which would lead
    // past the last texel.
    if (!(wrapped >= 0.0f && wrapped < 1.0f)) wrapped = 0;  // NaN and the rounding of huge values
    // Texel centres sit at half positions. With size 4, coordinate 0 gives -0.5: first becomes -1
    // and wraps to 3, second wraps to 0, and each weighs one half, so the map repeats without a
    // seam.
    const float texel = wrapped * static_cast<float>(size) - 0.5f;
    const float below = std::floor(texel);
    int first = static_cast<int>(below);
    const float weight = texel - below;
    if (first < 0) first += size;
    int second = first + 1;
    if (second >= size) second -= size;
    return {first, second, weight};
}

const std::array<float, 256>& LinearTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        // Has to call the float overload: the byte one reads this very table, which is still being
        // built.
        for (int i = 0; i < 256; ++i) t[i] = LinearOf(static_cast<float>(i) / 255.0f);
        return t;
    }();
    return table;
}

constexpr int kDisplaySteps = 4096;

// Linear values in steps of 1/4096 to display bytes, with one entry more than there are steps so
// that 1 itself has a place.
const std::array<uint8_t, kDisplaySteps + 1>& DisplayTable() {
    static const std::array<uint8_t, kDisplaySteps + 1> table = [] {
        std::array<uint8_t, kDisplaySteps + 1> t{};
        for (int i = 0; i <= kDisplaySteps; ++i) {
            const double l = static_cast<double>(i) / kDisplaySteps;
            const double d = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
            t[i] = static_cast<uint8_t>(std::lround(std::clamp(d, 0.0, 1.0) * 255));
        }
        return t;
    }();
    return table;
}

Texel Bilinear(const MipLevel& level, float u, float v) {
    const Tap x = TapOf(u, level.width);
    // Rows are stored from the top; v = 0 is the bottom edge.
    const Tap y = TapOf(1.0f - v, level.height);
    const uint8_t* row0 = level.rgba.data() + static_cast<std::size_t>(y.first) * level.width * 4;
    const uint8_t* row1 = level.rgba.data() + static_cast<std::size_t>(y.second) * level.width * 4;
    const uint8_t* p00 = row0 + x.first * 4;
    const uint8_t* p01 = row0 + x.second * 4;
    const uint8_t* p10 = row1 + x.first * 4;
    const uint8_t* p11 = row1 + x.second * 4;
    const std::array<float, 256>& linear = LinearTable();
    float c[4];
    for (int k = 0; k < 4; ++k) {
        // Colours are made linear before blending; alpha is a plain share and is only scaled to 0
        // to 1.
        auto value = [&](const uint8_t* p) { return k < 3 ? linear[p[k]] : p[k] * (1.0f / 255.0f); };
        const float top = value(p00) + (value(p01) - value(p00)) * x.weight;
        const float bottom = value(p10) + (value(p11) - value(p10)) * x.weight;
        c[k] = top + (bottom - top) * y.weight;
    }
    return {{c[0], c[1], c[2]}, c[3]};
}

}  // namespace

float LinearOf(float display) {
    // Catches NaN as well as zero and negative values.
    if (!(display > 0)) return 0;
    if (display <= 0.04045f) return display / 12.92f;
    return std::pow((display + 0.055f) / 1.055f, 2.4f);
}

float LinearOf(uint8_t display) { return LinearTable()[display]; }

uint8_t DisplayByte(float linear) {
    if (!(linear > 0)) return 0;
    if (linear >= 1) return 255;
    // Rounds to the nearest step: 0.5 becomes entry 2048, which holds 188. Values just under 1
    // round up to entry 4096, the table's last.
    return DisplayTable()[static_cast<int>(linear * kDisplaySteps + 0.5f)];
}

DecodeResult DecodeTexture(const uint8_t* bytes, std::size_t size, Texture& out) {
    // The upper bound matters because the decoder passes the size on as an int.
    if (bytes == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX)) return DecodeResult::notAnImage;
    int width = 0, height = 0;
    if (!ImageSize(bytes, size, width, height) || width <= 0 || height <= 0) return DecodeResult::notAnImage;
    // Judged from the header alone, so an oversized image is turned down before memory for its
    // pixels is taken. The product is formed in 64 bits, as it could overflow an int.
    if (width > kMaxTextureSide || height > kMaxTextureSide ||
        static_cast<int64_t>(width) * height > kMaxTextureTexels)
        return DecodeResult::tooLarge;
    MipLevel first;
    if (!DecodeRgba(bytes, size, first.width, first.height, first.rgba)) return DecodeResult::notAnImage;
    // Reached only after decoding succeeded, so a failure leaves `out` as it was.
    out.levels.clear();
    out.levels.push_back(std::move(first));
    BuildMipLevels(out);
    return DecodeResult::decoded;
}

void BuildMipLevels(Texture& t) {
    // Drops any levels built earlier, so calling this again starts from the first one; that level
    // must already exist.
    t.levels.resize(1);
    const std::vector<uint8_t>& top = t.levels[0].rgba;
    t.translucent = false;
    // Stops at the first texel that is not fully opaque. It has to run before the loop below,
    // whose push_back can move the levels and leave `top` dangling.
    for (std::size_t i = 3; i < top.size() && !t.translucent; i += 4) t.translucent = top[i] != 255;
    while (t.levels.back().width > 1 || t.levels.back().height > 1) {
        const MipLevel& above = t.levels.back();
        MipLevel below;
        below.width = std::max(1, above.width / 2);
        below.height = std::max(1, above.height / 2);
        below.rgba.resize(static_cast<std::size_t>(below.width) * below.height * 4);
        // Each texel averages the 2 x 2 above it; an odd last row or column
        // is folded into the texels beside it.
        for (int y = 0; y < below.height; ++y) {
            const int y0 = 2 * y, y1 = std::min(2 * y + 1, above.height - 1);
            // A height of 5 gives 2 rows: row 0 averages rows 0 and 1, row 1 averages rows 2 to 4.
            // A height of 1 stays 1 and reads its single row.
            const int yEnd = y == below.height - 1 ? above.height - 1 : y1;
            for (int x = 0; x < below.width; ++x) {
                const int x0 = 2 * x, xEnd = x == below.width - 1 ? above.width - 1 : std::min(2 * x + 1, above.width - 1);
                unsigned sum[4] = {0, 0, 0, 0}, count = 0;
                for (int sy = y0; sy <= yEnd; ++sy)
                    for (int sx = x0; sx <= xEnd; ++sx) {
                        const uint8_t* p = above.rgba.data() + (static_cast<std::size_t>(sy) * above.width + sx) * 4;
                        for (int k = 0; k < 4; ++k) sum[k] += p[k];
                        ++count;
                    }
                uint8_t* q = below.rgba.data() + (static_cast<std::size_t>(y) * below.width + x) * 4;
                // Adding half the count rounds to nearest: a sum of 42 over 4 texels gives 44 / 4
                // = 11.
                for (int k = 0; k < 4; ++k) q[k] = static_cast<uint8_t>((sum[k] + count / 2) / count);
            }
        }
        // `above` refers into the vector and may dangle after this, so it is taken anew on each
        // pass.
        t.levels.push_back(std::move(below));
    }
}

Texel SampleTrilinear(const Texture& t, float u, float v, float footprint) {
    const int last = static_cast<int>(t.levels.size()) - 1;
    // A footprint of 6 gives log2(6) = 2.58: level 2 blended with 58 per cent of level 3.
    // Footprints up to 1, and NaN, use the largest level, and the result is held to the smallest
    // level there is.
    const float lod = footprint > 1 ? std::min(std::log2(footprint), static_cast<float>(last)) : 0.0f;
    if (!(lod > 0)) return Bilinear(t.levels[0], u, v);
    const int fine = std::min(static_cast<int>(lod), last), coarse = std::min(fine + 1, last);
    const float weight = lod - static_cast<float>(fine);
    const Texel a = Bilinear(t.levels[static_cast<std::size_t>(fine)], u, v);
    // Saves the second lookup when one level settles the result, as at the end of the chain.
    if (weight == 0 || coarse == fine) return a;
    const Texel b = Bilinear(t.levels[static_cast<std::size_t>(coarse)], u, v);
    return {a.colour + (b.colour - a.colour) * weight, a.alpha + (b.alpha - a.alpha) * weight};
}

}  // namespace rt3d
