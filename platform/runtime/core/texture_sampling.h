// Trilinear sampling of a texture's mip levels with repeat wrapping, four
// points at once; v points up, as texture coordinates in OBJ files do.
#pragma once

#include <emmintrin.h>

#include "platform/runtime/core/texture.h"

namespace rt3d {

// Four sampled texels, a lane each, each channel in 0..1.
struct Texels {
    __m128 red, green, blue, alpha;
};

// What a map's texels hold: colours (display values, filtered as stored
// and then taken into linear light; the mip levels are averaged in linear
// light) or data such as heights and opacities (taken as they stand).
enum class TexelValues { colour, data };

// The texels at four points (u, v), a lane each, for pixels that cover
// sqrt(squaredFootprint) texels of the first level across (taken squared,
// since the level needs only its logarithm and a root per point costs more
// than it saves).
Texels SampleTrilinear(const Texture& texture, __m128 u, __m128 v, __m128 squaredFootprint, TexelValues values);

}  // namespace rt3d
