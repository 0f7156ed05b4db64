// Four points at once, a lane each, interpolated from their triangles'
// set-ups and lit, so that a pixel's colour does not depend on which
// points it was shaded with.
#pragma once

#include "platform/runtime/core/math/lanes.h"
#include "platform/runtime/core/shade/tile_inputs.h"

namespace rt3d {

// The shaded colours at four image points (x, y), in pixels, one triangle
// set-up each, as samples hold them: red, green and blue with the alpha
// multiplied in, and the alpha. The four are of one material where that
// has maps drawn.
void ShadeFour(const TileInputs& in, const TriangleShading* const (&t)[4], const float (&x)[4], const float (&y)[4],
               Lanes (&out)[4]);

}  // namespace rt3d
