/*
 * Compiles stb_image privately into this one source file and wraps its header query and decoder,
 * handing the pixels it allocates to an owner that frees them through the library.
 */
#include "platform/runtime/core/texture/stb_image_decoder.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>

namespace rt3d {

static_assert(kMaxDecodedSide == STBI_MAX_DIMENSIONS);

bool ImageSize(const uint8_t* bytes, std::size_t size, int& width, int& height, int& channels, int& sampleBytes) {
    // The cast needs a size of at most INT_MAX, which DecodeTexture checks first.
    sampleBytes = stbi_is_16_bit_from_memory(bytes, static_cast<int>(size)) != 0 ? 2 : 1;
    return stbi_info_from_memory(bytes, static_cast<int>(size), &width, &height, &channels) != 0;
}

void DecoderFree::operator()(uint8_t* pixels) const { stbi_image_free(pixels); }

bool Decode(const uint8_t* bytes, std::size_t size, int channels, DecodedImage& out) {
    int own = 0;
    out.pixels.reset(stbi_load_from_memory(bytes, static_cast<int>(size), &out.width, &out.height, &own, channels));
    // The library sets `own` to the file's count even when it converts: an RGB file asked for 4
    // gives 3 there, though its texels take 4 bytes.
    out.channels = channels != 0 ? channels : own;
    return out.pixels != nullptr;
}

}  // namespace rt3d
