// Shading the points a tile's visibility buffer names: a triangle's set-up
// (its weights, normals, texture coordinates and material), then four
// points at once, a lane each, so that a pixel's colour does not
// depend on which points it was shaded with.
// Then the resolve of a pixel's samples into its bytes.
#pragma once

#include <cstdint>

#include "platform/runtime/core/math/lanes.h"
#include "platform/runtime/core/shade/tile_inputs.h"

namespace rt3d {

void SetUpShading(const TileInputs& in, uint32_t entry, TriangleShading& t);

// The shaded colours at four image points (x, y), in pixels, one triangle
// set-up each, as samples hold them: red, green and blue with the alpha
// multiplied in, and the alpha. The four are of one material where that
// has maps drawn.
void ShadeFour(const TileInputs& in, const TriangleShading* const (&t)[4], const float (&x)[4], const float (&y)[4],
               Lanes (&out)[4]);

// Writes a pixel's blue, green, red and alpha from its samples: the colour
// of what covers it, and how much of it is covered.
void WritePixel(const Premultiplied (&samples)[kSamples], uint8_t* out);

}  // namespace rt3d
