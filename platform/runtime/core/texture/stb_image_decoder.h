// The one place that includes Debian's stb_image, with only the five
// formats the runtime reads compiled in and no file access of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace rt3d {

// The largest side the decoder takes.
inline constexpr int kMaxDecodedSide = 16384;

// The image's size, its own channel count (1 grey, 2 grey and alpha, 3 RGB,
// 4 RGBA) and the bytes of each of its samples (1, or 2 for 16-bit PNGs)
// from its header, without decoding it.
bool ImageSize(const uint8_t* bytes, std::size_t size, int& width, int& height, int& channels, int& sampleBytes);

struct DecoderFree {
    void operator()(uint8_t* pixels) const;
};

// Decoded texels, rows from the top, `channels` bytes a texel.
struct DecodedImage {
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<uint8_t, DecoderFree> pixels;
};

// Decodes to `channels` bytes a texel, or to the image's own channels when
// `channels` is 0: the decoder then needs no second copy to convert them.
bool Decode(const uint8_t* bytes, std::size_t size, int channels, DecodedImage& out);

}  // namespace rt3d
