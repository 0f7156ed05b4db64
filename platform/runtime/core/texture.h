// Decoded texture maps (PNG, JPEG, TGA, BMP, GIF) with their mip levels,
// and their trilinear sampling with repeat wrapping; v points up, as
// texture coordinates in OBJ files do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/runtime/core/vector_math.h"

namespace rt3d {

// The largest side a map may have, and the most texels its first level
// may hold: beyond them the decoded map would crowd the scene and the
// image out of a 32-bit process.
inline constexpr int kMaxTextureSide = 16384;
inline constexpr int64_t kMaxTextureTexels = int64_t{1} << 24;

struct MipLevel {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows from the top, 4 bytes per texel
};

struct Texture {
    std::vector<MipLevel> levels;  // each half the one before, down to 1 x 1
    bool translucent = false;      // some texel's alpha is below 255
};

enum class DecodeResult { decoded, notAnImage, tooLarge };

// Decodes an image file's bytes and builds its mip levels.
DecodeResult DecodeTexture(const uint8_t* bytes, std::size_t size, Texture& out);

// Builds the mip levels below a texture's first one.
void BuildMipLevels(Texture& texture);

// A sampled colour, each channel in 0..1, with its alpha.
struct Texel {
    F3 colour;
    float alpha = 1;
};

// What a map's texels hold: colours (display values, filtered as stored
// and then taken into linear light; the mip levels are averaged in linear
// light) or data such as heights and opacities (taken as they stand).
enum class TexelValues { colour, data };

// The texel at (u, v) for a pixel that covers `footprint` texels of the
// first level across.
Texel SampleTrilinear(const Texture& texture, float u, float v, float footprint, TexelValues values);

// Display (sRGB) values to linear light and back.
float LinearOf(uint8_t display);
float LinearOf(float display);
uint8_t DisplayByte(float linear);

}  // namespace rt3d
