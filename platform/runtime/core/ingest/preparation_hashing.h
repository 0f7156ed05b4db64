// The hashing by which the scene's preparation finds equal positions and
// equal vertices in its tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/runtime/core/math/vector_math.h"

namespace rt3d {

// A float's bits, with +0 and -0 as one value, as they compare.
inline uint32_t HashBits(float f) {
    f += 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

inline uint32_t Mix(uint32_t hash, uint32_t word) {
    hash ^= word + 0x9e3779b9u + (hash << 6) + (hash >> 2);
    return hash;
}

inline uint32_t HashOf(const F3& p) { return Mix(Mix(Mix(0, HashBits(p.x)), HashBits(p.y)), HashBits(p.z)); }

// Slots for `entries` in an open-addressed table, a power of two that
// leaves it at most half full.
inline std::size_t TableSize(std::size_t entries) {
    std::size_t size = 16;
    while (size < 2 * entries) size *= 2;
    return size;
}

}  // namespace rt3d
