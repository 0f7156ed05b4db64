// The one place that includes Debian's stb_image, with only the four
// formats the runtime reads compiled in and no file access of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt3d {

// The image's size from its header, without decoding it.
bool ImageSize(const uint8_t* bytes, std::size_t size, int& width, int& height);

// Decodes to 4 bytes per pixel (red, green, blue, alpha), rows from the top.
bool DecodeRgba(const uint8_t* bytes, std::size_t size, int& width, int& height, std::vector<uint8_t>& rgba);

}  // namespace rt3d
