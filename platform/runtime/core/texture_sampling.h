// Trilinear sampling of a texture's mip levels with repeat wrapping, for
// one point or four at once; v points up, as texture coordinates in OBJ
// files do.
#pragma once

#include <emmintrin.h>

#include "platform/runtime/core/texture.h"
#include "platform/runtime/core/vector_math.h"

namespace rt3d {

// A sampled colour, each channel in 0..1, with its alpha.
struct Texel {
    F3 colour;
    float alpha = 1;
};

// Four sampled texels, a lane each.
struct Texels4 {
    __m128 red, green, blue, alpha;
};

// What a map's texels hold: colours (display values, filtered as stored
// and then taken into linear light; the mip levels are averaged in linear
// light) or data such as heights and opacities (taken as they stand).
enum class TexelValues { colour, data };

// The texel at (u, v) for a pixel that covers sqrt(squaredFootprint)
// texels of the first level across (taken squared, since the level needs
// only its logarithm and a root per point costs more than it saves).
Texel SampleTrilinear(const Texture& texture, float u, float v, float squaredFootprint, TexelValues values);

// SampleTrilinear for four points of one texture; each lane's texel is
// the one SampleTrilinear gives for that lane's values.
Texels4 SampleTrilinearFour(const Texture& texture, __m128 u, __m128 v, __m128 squaredFootprint, TexelValues values);

}  // namespace rt3d
