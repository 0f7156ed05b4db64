// Maps are decoded on the host's thread, through the instance, before a
// scene's first band is drawn, and sampled by the drawing threads; a stage
// of its own since decoding and sampling know nothing of triangles.
//
// Decoded texture maps (PNG, JPEG, TGA, BMP, GIF) with their mip levels,
// and the conversions between display values and linear light.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/runtime/core/texture/stb_image_decoder.h"

namespace rt3d {

// The largest side of a map's first kept level. A finer level would show
// only where the map covers more than 4096 pixels across, and would hold
// 64 MiB and more of the 32-bit process; a larger map is decoded and
// halved down to it at once, its full size never kept.
inline constexpr int kMaxKeptSide = 4096;

// The most bytes the image library may need while it decodes a map: it
// holds the file's texels twice over, in the file's own channels and
// sample width, as it unpacks them. Beyond this a map is left out rather than risk memory the
// scene and the picture need (a 16384 x 16384 RGB map would take 1.5 GiB).
inline constexpr int64_t kDecodeBudget = int64_t{1} << 30;

struct MipLevel {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows from the top, 4 bytes per texel
};

struct Texture {
    std::vector<MipLevel> levels;  // each half the one before, down to 1 x 1
    bool translucent = false;      // some texel's alpha is below 255
};

// tooLarge: a side beyond kMaxDecodedSide; overBudget: beyond kDecodeBudget.
enum class DecodeResult { decoded, notAnImage, tooLarge, overBudget };

// Decodes an image file's bytes and builds its mip levels, the first no
// larger than kMaxKeptSide a side.
DecodeResult DecodeTexture(const uint8_t* bytes, std::size_t size, Texture& out);

// Builds the mip levels below a texture's first one.
void BuildMipLevels(Texture& texture);

// Display (sRGB) values to linear light and back.
float LinearOf(uint8_t display);
float LinearOf(float display);
uint8_t DisplayByte(float linear);

}  // namespace rt3d
