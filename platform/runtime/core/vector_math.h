// Single-precision vectors for the renderer: positions, normals, colours.
#pragma once

#include <cmath>

#include <xmmintrin.h>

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

// 1 / sqrt(x) to about 23 bits, for shading: the processor's estimate and
// one Newton step. The same input gives the same result on one machine.
inline float InverseSqrt(float x) {
    const float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
    return r * (1.5f - 0.5f * x * r * r);
}

// NormalizeOr through InverseSqrt, for the per-pixel path.
inline F3 NormalizeFastOr(F3 a, F3 fallback) {
    const float squared = Dot(a, a);
    if (!(squared > 1e-30f && squared < 1e30f)) return fallback;
    return a * InverseSqrt(squared);
}

}  // namespace rt3d
