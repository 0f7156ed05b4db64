/*
 * Sums a pixel's premultiplied samples, then divides the alpha back out, so uncovered samples do
 * not darken edges.
 */
#include "platform/runtime/core/shade/pixel_resolve.h"

#include <algorithm>

#include "platform/runtime/core/texture/texture.h"

namespace rt3d {

void WritePixel(const Premultiplied (&samples)[kSamples], uint8_t* out) {
    Premultiplied sum;
    for (const Premultiplied& s : samples) {
        sum.colour = sum.colour + s.colour;
        sum.alpha += s.alpha;
    }
    // Negated so that a NaN alpha also ends as a clear pixel.
    if (!(sum.alpha > 0)) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    const F3 colour = sum.colour * (1.0f / sum.alpha);
    out[0] = DisplayByte(colour.z);
    out[1] = DisplayByte(colour.y);
    out[2] = DisplayByte(colour.x);
    // Mean alpha, rounded: half the samples at alpha 1 give 127.5, stored as 128.
    out[3] = static_cast<uint8_t>(std::min(sum.alpha * (255.0f / kSamples), 255.0f) + 0.5f);
}

}  // namespace rt3d
