// Four-lane SSE2 arithmetic for shading four points at once, a lane each;
// every lane's result depends on that lane's inputs alone.
#pragma once

#include <cstdint>

#include <emmintrin.h>

#include "platform/runtime/core/math/vector_math.h"

namespace rt3d {

struct F3x4 {
    __m128 x, y, z;
};

inline F3x4 Broadcast(F3 v) { return {_mm_set1_ps(v.x), _mm_set1_ps(v.y), _mm_set1_ps(v.z)}; }

inline __m128 Dot4(const F3x4& a, const F3x4& b) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)), _mm_mul_ps(a.z, b.z));
}

inline __m128 Select(__m128 mask, __m128 yes, __m128 no) {
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}

inline F3x4 Select(__m128 mask, const F3x4& yes, const F3x4& no) {
    return {Select(mask, yes.x, no.x), Select(mask, yes.y, no.y), Select(mask, yes.z, no.z)};
}

// 1 / sqrt(x) to about 23 bits: the processor's estimate and one Newton
// step. The same input gives the same result on one machine.
inline __m128 InverseSqrt4(__m128 x) {
    const __m128 r = _mm_rsqrt_ps(x);
    return _mm_mul_ps(r, _mm_sub_ps(_mm_set1_ps(1.5f), _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.5f), x), r), r)));
}

// The unit vectors along `a`, or `fallback` where `a` has no usable length.
inline F3x4 NormalizeFastOr4(const F3x4& a, const F3x4& fallback) {
    const __m128 squared = Dot4(a, a);
    const __m128 usable =
        _mm_and_ps(_mm_cmpgt_ps(squared, _mm_set1_ps(1e-30f)), _mm_cmplt_ps(squared, _mm_set1_ps(1e30f)));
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

// log2(x) for positive normal x, within about 1e-5 of log2(x) and exact
// at powers of 2 (a polynomial fitted to log2(1 + t) / t over the mantissa
// brought within [1/sqrt 2, sqrt 2)). Infinity gives 128.
inline __m128 Log2Of4(__m128 x) {
    const __m128i bits = _mm_castps_si128(x);
    __m128i exponent = _mm_sub_epi32(_mm_srli_epi32(bits, 23), _mm_set1_epi32(127));
    __m128 m =
        _mm_castsi128_ps(_mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(0x007FFFFF)), _mm_set1_epi32(0x3F800000)));
    const __m128 high = _mm_cmpge_ps(m, _mm_set1_ps(1.41421356f));
    m = Select(high, _mm_mul_ps(m, _mm_set1_ps(0.5f)), m);
    exponent = _mm_sub_epi32(exponent, _mm_castps_si128(high));  // the mask is -1
    const __m128 t = _mm_sub_ps(m, _mm_set1_ps(1.0f));
    __m128 p = _mm_set1_ps(-0.20685812f);
    p = _mm_add_ps(_mm_mul_ps(p, t), _mm_set1_ps(0.31840712f));
    p = _mm_add_ps(_mm_mul_ps(p, t), _mm_set1_ps(-0.36641326f));
    p = _mm_add_ps(_mm_mul_ps(p, t), _mm_set1_ps(0.47979388f));
    p = _mm_add_ps(_mm_mul_ps(p, t), _mm_set1_ps(-0.72120847f));
    p = _mm_add_ps(_mm_mul_ps(p, t), _mm_set1_ps(1.44270180f));
    return _mm_add_ps(_mm_cvtepi32_ps(exponent), _mm_mul_ps(t, p));
}

// 2^x for x <= 0, within about 2e-7 of it relatively; below -126 it is
// taken as -126 (about 1e-38).
inline __m128 Exp2Of4(__m128 x) {
    x = _mm_max_ps(x, _mm_set1_ps(-126.0f));
    const __m128 whole = Floor4(x);
    const __m128 f = _mm_sub_ps(x, whole);
    __m128 p = _mm_set1_ps(0.0018951072f);
    p = _mm_add_ps(_mm_mul_ps(p, f), _mm_set1_ps(0.0089462148f));
    p = _mm_add_ps(_mm_mul_ps(p, f), _mm_set1_ps(0.055863283f));
    p = _mm_add_ps(_mm_mul_ps(p, f), _mm_set1_ps(0.24014077f));
    p = _mm_add_ps(_mm_mul_ps(p, f), _mm_set1_ps(0.69315462f));
    p = _mm_add_ps(_mm_mul_ps(p, f), _mm_set1_ps(1.0f));
    const __m128i scale = _mm_slli_epi32(_mm_add_epi32(_mm_cvttps_epi32(whole), _mm_set1_epi32(127)), 23);
    return _mm_mul_ps(p, _mm_castsi128_ps(scale));
}

// Fields of four records, a lane each, read once when the four are one
// record (as they mostly are).
template <typename Record>
class LaneFields {
public:
    explicit LaneFields(const Record* const (&r)[4]) : r_(r), one_(r[0] == r[1] && r[0] == r[2] && r[0] == r[3]) {}

    template <typename Field>
    __m128 Scalar(Field field) const {
        if (one_) return _mm_set1_ps(field(*r_[0]));
        return _mm_setr_ps(field(*r_[0]), field(*r_[1]), field(*r_[2]), field(*r_[3]));
    }

    template <typename Field>
    F3x4 Vector(Field field) const {
        if (one_) return Broadcast(field(*r_[0]));
        const F3 a = field(*r_[0]), b = field(*r_[1]), c = field(*r_[2]), d = field(*r_[3]);
        return {_mm_setr_ps(a.x, b.x, c.x, d.x), _mm_setr_ps(a.y, b.y, c.y, d.y), _mm_setr_ps(a.z, b.z, c.z, d.z)};
    }

private:
    const Record* const (&r_)[4];
    bool one_;
};

}  // namespace rt3d
