#include "platform/runtime/core/texture.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "platform/runtime/core/stb_image_decoder.h"

namespace rt3d {
namespace {

// Larger maps are refused: the decoded texels would not fit a 32-bit
// process beside the scene.
constexpr int kMaxTextureSide = 16384;

// Position along one axis: texel pair and the weight of the second.
struct Tap {
    int first, second;
    float weight;
};

Tap TapOf(float coordinate, int size) {
    float wrapped = coordinate - std::floor(coordinate);
    if (!(wrapped >= 0.0f && wrapped < 1.0f)) wrapped = 0;  // NaN and the rounding of huge values
    const float texel = wrapped * static_cast<float>(size) - 0.5f;
    const float below = std::floor(texel);
    int first = static_cast<int>(below);
    const float weight = texel - below;
    if (first < 0) first += size;
    int second = first + 1;
    if (second >= size) second -= size;
    return {first, second, weight};
}

}  // namespace

bool DecodeTexture(const uint8_t* bytes, std::size_t size, Texture& out) {
    if (bytes == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX)) return false;
    int width = 0, height = 0;
    if (!ImageSize(bytes, size, width, height)) return false;
    if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) return false;
    return DecodeRgba(bytes, size, out.width, out.height, out.rgba);
}

F3 SampleBilinear(const Texture& t, float u, float v) {
    const Tap x = TapOf(u, t.width);
    // Rows are stored from the top; v = 0 is the bottom edge.
    const Tap y = TapOf(1.0f - v, t.height);
    const uint8_t* row0 = t.rgba.data() + static_cast<std::size_t>(y.first) * t.width * 4;
    const uint8_t* row1 = t.rgba.data() + static_cast<std::size_t>(y.second) * t.width * 4;
    const uint8_t* p00 = row0 + x.first * 4;
    const uint8_t* p01 = row0 + x.second * 4;
    const uint8_t* p10 = row1 + x.first * 4;
    const uint8_t* p11 = row1 + x.second * 4;
    float c[3];
    for (int k = 0; k < 3; ++k) {
        const float top = p00[k] + (p01[k] - p00[k]) * x.weight;
        const float bottom = p10[k] + (p11[k] - p10[k]) * x.weight;
        c[k] = (top + (bottom - top) * y.weight) * (1.0f / 255.0f);
    }
    return {c[0], c[1], c[2]};
}

}  // namespace rt3d
