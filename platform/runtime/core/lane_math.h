// Four-lane SSE2 arithmetic for the paths that shade four points at once.
// Each helper does per lane what its one-value counterpart in
// vector_math.h or texture_sampling.cpp does, with the same operations in
// the same order, so a lane's result is that counterpart's bit for bit.
#pragma once

#include <cstdint>

#include <emmintrin.h>

#include "platform/runtime/core/vector_math.h"

namespace rt3d {

struct F3x4 {
    __m128 x, y, z;
};

inline F3x4 Broadcast(F3 v) { return {_mm_set1_ps(v.x), _mm_set1_ps(v.y), _mm_set1_ps(v.z)}; }

inline __m128 Dot4(const F3x4& a, const F3x4& b) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)), _mm_mul_ps(a.z, b.z));
}

inline __m128 Select(__m128 mask, __m128 yes, __m128 no) { return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no)); }

inline F3x4 Select(__m128 mask, const F3x4& yes, const F3x4& no) {
    return {Select(mask, yes.x, no.x), Select(mask, yes.y, no.y), Select(mask, yes.z, no.z)};
}

// InverseSqrt, four at once: the same estimate and Newton step.
inline __m128 InverseSqrt4(__m128 x) {
    const __m128 r = _mm_rsqrt_ps(x);
    return _mm_mul_ps(r, _mm_sub_ps(_mm_set1_ps(1.5f), _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.5f), x), r), r)));
}

// NormalizeFastOr, four at once.
inline F3x4 NormalizeFastOr4(const F3x4& a, const F3x4& fallback) {
    const __m128 squared = Dot4(a, a);
    const __m128 usable = _mm_and_ps(_mm_cmpgt_ps(squared, _mm_set1_ps(1e-30f)), _mm_cmplt_ps(squared, _mm_set1_ps(1e30f)));
    const __m128 inverse = InverseSqrt4(squared);
    return Select(usable, F3x4{_mm_mul_ps(a.x, inverse), _mm_mul_ps(a.y, inverse), _mm_mul_ps(a.z, inverse)}, fallback);
}

// Largest integer not above x. Floats from 2^23 up are whole already (and
// NaN stays NaN), so they pass as they are.
inline __m128 Floor4(__m128 x) {
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), x);
    const __m128 small = _mm_cmplt_ps(magnitude, _mm_set1_ps(8388608.0f));
    const __m128 truncated = _mm_cvtepi32_ps(_mm_cvttps_epi32(x));
    const __m128 below = _mm_sub_ps(truncated, _mm_and_ps(_mm_cmpgt_ps(truncated, x), _mm_set1_ps(1.0f)));
    return Select(small, below, x);
}

// One float field of four records, a lane each.
template <typename Record, typename Field>
__m128 Lanes(const Record* const (&r)[4], Field field) {
    return _mm_setr_ps(field(*r[0]), field(*r[1]), field(*r[2]), field(*r[3]));
}

// One vector field of four records, a lane each.
template <typename Record, typename Field>
F3x4 VectorLanes(const Record* const (&r)[4], Field field) {
    const F3 a = field(*r[0]), b = field(*r[1]), c = field(*r[2]), d = field(*r[3]);
    return {_mm_setr_ps(a.x, b.x, c.x, d.x), _mm_setr_ps(a.y, b.y, c.y, d.y), _mm_setr_ps(a.z, b.z, c.z, d.z)};
}

}  // namespace rt3d
