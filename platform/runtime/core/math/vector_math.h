// The runtime's arithmetic, on whichever thread computes: values only, no
// state, at the bottom so that every stage computes alike.
//
// Single-precision vectors for the renderer: positions, normals, colours.
#pragma once

#include <cmath>

namespace rt3d {

struct F3 {
    float x = 0, y = 0, z = 0;
};

inline F3 operator+(F3 a, F3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline F3 operator-(F3 a, F3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline F3 operator-(F3 a) { return {-a.x, -a.y, -a.z}; }
inline F3 operator*(F3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline F3 operator*(F3 a, F3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float Dot(F3 a, F3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline F3 Cross(F3 a, F3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(F3 a) { return std::sqrt(Dot(a, a)); }

// The unit vector along `a`, or `fallback` when `a` has no usable length.
inline F3 NormalizeOr(F3 a, F3 fallback) {
    const float length = Length(a);
    if (!(length > 1e-30f) || !std::isfinite(length)) return fallback;
    return a * (1.0f / length);
}

}  // namespace rt3d
