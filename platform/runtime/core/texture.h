// Decoded texture maps (PNG, JPEG, TGA, BMP) and their bilinear sampling
// with repeat wrapping; v points up, as texture coordinates in OBJ files do.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/core/vector_math.h"

namespace rt3d {

struct Texture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows from the top, 4 bytes per texel
};

// Decodes an image file's bytes; false when they are not an image of a
// known format or are too large.
bool DecodeTexture(const uint8_t* bytes, std::size_t size, Texture& out);

// The colour at (u, v), each channel in 0..1.
F3 SampleBilinear(const Texture& texture, float u, float v);

}  // namespace rt3d
