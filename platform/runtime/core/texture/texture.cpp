#include "platform/runtime/core/texture/texture.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "platform/runtime/core/texture/stb_image_decoder.h"

namespace rt3d {
namespace {

const std::array<float, 256>& LinearTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) t[i] = LinearOf(static_cast<float>(i) / 255.0f);
        return t;
    }();
    return table;
}

constexpr int kDisplaySteps = 4096;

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

// The level half the size of width x height texels of `channels` bytes
// each (grey, grey and alpha, RGB or RGBA), as RGBA. Each texel averages
// the 2 x 2 above it, colours in linear light (so that fine black and white
// checks give their mean grey); an odd last row or column is folded into
// the texels beside it.
MipLevel HalfLevel(const uint8_t* texels, int width, int height, int channels) {
    MipLevel below;
    below.width = std::max(1, width / 2);
    below.height = std::max(1, height / 2);
    below.rgba.resize(static_cast<std::size_t>(below.width) * below.height * 4);
    const int colourAt[3] = {0, channels >= 3 ? 1 : 0, channels >= 3 ? 2 : 0};
    const int alphaAt = channels == 2 || channels == 4 ? channels - 1 : -1;
    const std::array<float, 256>& linear = LinearTable();
    for (int y = 0; y < below.height; ++y) {
        const int y0 = 2 * y, yEnd = y == below.height - 1 ? height - 1 : std::min(2 * y + 1, height - 1);
        for (int x = 0; x < below.width; ++x) {
            const int x0 = 2 * x, xEnd = x == below.width - 1 ? width - 1 : std::min(2 * x + 1, width - 1);
            float colour[3] = {0, 0, 0};
            unsigned alpha = 0, count = 0;
            for (int sy = y0; sy <= yEnd; ++sy)
                for (int sx = x0; sx <= xEnd; ++sx) {
                    const uint8_t* p = texels + (static_cast<std::size_t>(sy) * width + sx) * channels;
                    for (int k = 0; k < 3; ++k) colour[k] += linear[p[colourAt[k]]];
                    alpha += alphaAt >= 0 ? p[alphaAt] : 255u;
                    ++count;
                }
            uint8_t* q = below.rgba.data() + (static_cast<std::size_t>(y) * below.width + x) * 4;
            for (int k = 0; k < 3; ++k) q[k] = DisplayByte(colour[k] / static_cast<float>(count));
            q[3] = static_cast<uint8_t>((alpha + count / 2) / count);
        }
    }
    return below;
}

// The bytes the image library needs to decode an image of this size.
int64_t DecodeBytes(int width, int height, int channels, int sampleBytes) {
    return 2 * int64_t{width} * height * std::max(channels, 1) * std::max(sampleBytes, 1);
}

// The mip levels below a texture's first one, down to 1 x 1.
void BuildLevelsBelow(Texture& t) {
    t.levels.resize(1);
    while (t.levels.back().width > 1 || t.levels.back().height > 1) {
        const MipLevel& above = t.levels.back();
        t.levels.push_back(HalfLevel(above.rgba.data(), above.width, above.height, 4));
    }
}

}  // namespace

float LinearOf(float display) {
    if (!(display > 0)) return 0;
    if (display <= 0.04045f) return display / 12.92f;
    return std::pow((display + 0.055f) / 1.055f, 2.4f);
}

float LinearOf(uint8_t display) { return LinearTable()[display]; }

uint8_t DisplayByte(float linear) {
    if (!(linear > 0)) return 0;
    if (linear >= 1) return 255;
    return DisplayTable()[static_cast<int>(linear * kDisplaySteps + 0.5f)];
}

DecodeResult DecodeTexture(const uint8_t* bytes, std::size_t size, Texture& out) {
    if (bytes == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX)) return DecodeResult::notAnImage;
    int width = 0, height = 0, channels = 0, sampleBytes = 1;
    if (!ImageSize(bytes, size, width, height, channels, sampleBytes) || width <= 0 || height <= 0)
        return DecodeResult::notAnImage;
    if (width > kMaxDecodedSide || height > kMaxDecodedSide) return DecodeResult::tooLarge;
    if (DecodeBytes(width, height, channels, sampleBytes) > kDecodeBudget) return DecodeResult::overBudget;
    const bool reduced = width > kMaxKeptSide || height > kMaxKeptSide;
    // A map that is kept whole is decoded to RGBA at once; a larger one in
    // its own channels, so that the decoder makes no RGBA copy of it.
    DecodedImage image;
    if (!Decode(bytes, size, reduced ? 0 : 4, image)) return DecodeResult::notAnImage;
    const uint8_t* texels = image.pixels.get();
    const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    out.levels.clear();
    out.translucent = false;
    if (image.channels == 2 || image.channels == 4)
        for (std::size_t i = 0; i < count && !out.translucent; ++i)
            out.translucent = texels[i * image.channels + image.channels - 1] != 255;
    if (!reduced) {
        out.levels.push_back({image.width, image.height, std::vector<uint8_t>(texels, texels + count * 4)});
    } else {
        out.levels.push_back(HalfLevel(texels, image.width, image.height, image.channels));
        image.pixels.reset();
        while (out.levels[0].width > kMaxKeptSide || out.levels[0].height > kMaxKeptSide) {
            const MipLevel& above = out.levels[0];
            out.levels[0] = HalfLevel(above.rgba.data(), above.width, above.height, 4);
        }
    }
    BuildLevelsBelow(out);
    return DecodeResult::decoded;
}

void BuildMipLevels(Texture& t) {
    t.levels.resize(1);
    const std::vector<uint8_t>& top = t.levels[0].rgba;
    t.translucent = false;
    for (std::size_t i = 3; i < top.size() && !t.translucent; i += 4) t.translucent = top[i] != 255;
    BuildLevelsBelow(t);
}

}  // namespace rt3d
