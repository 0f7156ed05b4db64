// The resolve of a pixel's samples into its bytes.
#pragma once

#include <cstdint>

#include "platform/runtime/core/shade/tile_inputs.h"

namespace rt3d {

// Writes a pixel's blue, green, red and alpha from its samples: the colour
// of what covers it, and how much of it is covered.
void WritePixel(const Premultiplied (&samples)[kSamples], uint8_t* out);

}  // namespace rt3d
