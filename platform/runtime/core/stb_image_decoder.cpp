/*
 * Reads image sizes and decodes images held in memory, through a private copy of stb_image
 * compiled into this unit alone.
 */
#include "platform/runtime/core/stb_image_decoder.h"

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

#include <cstring>

namespace rt3d {

bool ImageSize(const uint8_t* bytes, std::size_t size, int& width, int& height) {
    int channels = 0;
    // stb takes the length as an int, so callers must keep size within INT_MAX.
    return stbi_info_from_memory(bytes, static_cast<int>(size), &width, &height, &channels) != 0;
}

bool DecodeRgba(const uint8_t* bytes, std::size_t size, int& width, int& height, std::vector<uint8_t>& rgba) {
    int channels = 0;
    // The last argument forces four channels; `channels` receives the file's own count.
    stbi_uc* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &channels, 4);
    // On failure rgba stays untouched.
    if (pixels == nullptr) return false;
    rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    return true;
}

}  // namespace rt3d
