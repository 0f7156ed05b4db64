// Trilinear sampling of a texture's mip levels with repeat wrapping, four
// points at once; v points up, as texture coordinates in OBJ files do.
#pragma once

#include "platform/runtime/core/math/lanes.h"
#include "platform/runtime/core/texture/texture.h"

namespace rt3d {

// Four sampled texels, a lane each, each channel in 0..1.
struct Texels {
    Lanes red, green, blue, alpha;
};

// What a map's texels hold: colours (display values, filtered as stored
// and then taken into linear light; the mip levels are averaged in linear
// light) or data such as heights and opacities (taken as they stand).
enum class TexelValues { colour, data };

// The texels at four points (u, v), a lane each, for pixels that cover
// sqrt(squaredFootprint) texels of the first level across (taken squared,
// since the level needs only its logarithm and a root per point costs more
// than it saves).
Texels SampleTrilinear(const Texture& texture, Lanes u, Lanes v, Lanes squaredFootprint, TexelValues values);

// The most taps a pixel's footprint is sampled with along its long axis.
inline constexpr int kMaxAnisotropicTaps = 4;

// Where four pixels lie on a map: their centres and how far the map's
// coordinates move from one pixel to the next, across and down, all in the
// map's coordinates, and the first level's size in map units (texels per
// unit of u and of v).
struct Footprints {
    Lanes u, v, uAcross, vAcross, uDown, vDown;
    float texelsPerU, texelsPerV;
};

// The texels over each pixel's footprint: a footprint longer one way than
// the other (a map seen at a slant) is sampled with up to
// kMaxAnisotropicTaps trilinear taps spread along its long axis, each from
// the level of its own share of it, so that the map is not blurred across
// the short axis as much as along the long one. A round footprint takes one
// tap, as SampleTrilinear.
Texels SampleFootprints(const Texture& texture, const Footprints& at, TexelValues values);

}  // namespace rt3d
