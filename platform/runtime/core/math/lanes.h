// Four lanes of floats and of 32-bit integers, worked on at once (the
// compilers' vector extensions and __builtin_shufflevector, which gcc 12,
// clang and mingw-w64 gcc all take, and which they turn into SSE2).
// Comparisons answer a mask lane by lane, all bits set where they hold;
// every operator keeps the lanes apart, so a lane's result depends on that
// lane's inputs alone.
#pragma once

#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "platform/runtime/core/math/vector_math.h"

namespace rt3d {

using Lanes = float __attribute__((vector_size(16)));
using IntLanes = int32_t __attribute__((vector_size(16)));
using UintLanes = uint32_t __attribute__((vector_size(16)));

inline Lanes Splat(float s) { return Lanes{s, s, s, s}; }
inline IntLanes SplatInt(int32_t s) { return IntLanes{s, s, s, s}; }

// Loads and stores with no alignment asked: the 32-bit Windows heap gives
// no more than 8 bytes of it.
inline Lanes Load(const float* from) {
    Lanes l;
    std::memcpy(&l, from, sizeof l);
    return l;
}
inline IntLanes LoadInt(const void* from) {
    IntLanes l;
    std::memcpy(&l, from, sizeof l);
    return l;
}
inline void Store(void* to, Lanes l) { std::memcpy(to, &l, sizeof l); }
inline void Store(void* to, IntLanes l) { std::memcpy(to, &l, sizeof l); }

// The same bits seen as the other kind of lane.
inline IntLanes BitsOf(Lanes l) { return (IntLanes)l; }
inline Lanes FloatsOf(IntLanes bits) { return (Lanes)bits; }

// `yes` where the mask is set, `no` elsewhere, bit for bit.
inline IntLanes Select(IntLanes mask, IntLanes yes, IntLanes no) { return (mask & yes) | (~mask & no); }
inline Lanes Select(IntLanes mask, Lanes yes, Lanes no) {
    return FloatsOf(Select(mask, BitsOf(yes), BitsOf(no)));
}
// The lanes where the mask is set, 0 elsewhere.
inline Lanes Only(IntLanes mask, Lanes l) { return FloatsOf(mask & BitsOf(l)); }

// The smaller and the greater lane by lane; where either is NaN, `b`.
inline Lanes Min(Lanes a, Lanes b) { return (Lanes)_mm_min_ps((__m128)a, (__m128)b); }
inline Lanes Max(Lanes a, Lanes b) { return (Lanes)_mm_max_ps((__m128)a, (__m128)b); }

// A bit for each lane whose mask is set, lane 0 the lowest.
inline int MaskBits(IntLanes mask) { return _mm_movemask_ps((__m128)mask); }
inline bool Any(IntLanes mask) { return MaskBits(mask) != 0; }
inline bool All(IntLanes mask) { return MaskBits(mask) == 0xF; }

// Sixteen bytes and eight 16-bit words, as the same 128 bits.
using ByteLanes = uint8_t __attribute__((vector_size(16)));
using WordLanes = int16_t __attribute__((vector_size(16)));

// Lane k is a[2k] b[2k] + a[2k+1] b[2k+1] (the processor's multiply-add
// of words).
inline IntLanes PairProducts(WordLanes a, WordLanes b) { return (IntLanes)_mm_madd_epi16((__m128i)a, (__m128i)b); }

// Whole lanes towards zero; a lane out of the integers' range (or NaN)
// gives INT32_MIN, which the conversion of the language leaves undefined.
inline IntLanes Truncated(Lanes l) { return (IntLanes)_mm_cvttps_epi32((__m128)l); }
// Whole lanes to the nearest, ties to even (the processor's rounding).
inline IntLanes Rounded(Lanes l) { return (IntLanes)_mm_cvtps_epi32((__m128)l); }
inline Lanes ToFloat(IntLanes l) { return __builtin_convertvector(l, Lanes); }

inline Lanes Sqrt(Lanes x) { return (Lanes)_mm_sqrt_ps((__m128)x); }
// The processor's estimate of 1 / sqrt(x), to about 12 bits.
inline Lanes InverseSqrtEstimate(Lanes x) { return (Lanes)_mm_rsqrt_ps((__m128)x); }

// Four vectors of four turned so that lane k of vector j becomes lane j
// of vector k.
inline void Transpose(Lanes& a, Lanes& b, Lanes& c, Lanes& d) {
    const Lanes ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5), ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Lanes cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5), cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5);
    b = __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7);
    c = __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5);
    d = __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7);
}

// Three-component vectors, four at once, a lane each.
struct F3x4 {
    Lanes x, y, z;
};

inline F3x4 Broadcast(F3 v) { return {Splat(v.x), Splat(v.y), Splat(v.z)}; }

inline F3x4 operator+(const F3x4& a, const F3x4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline F3x4 operator-(const F3x4& a, const F3x4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline F3x4 operator*(const F3x4& a, const F3x4& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline F3x4 operator*(const F3x4& a, Lanes s) { return {a.x * s, a.y * s, a.z * s}; }
inline F3x4 operator-(const F3x4& a) { return {-a.x, -a.y, -a.z}; }
// One vector with four lanes' worth: as if broadcast first.
inline F3x4 operator*(F3 a, Lanes s) { return {a.x * s, a.y * s, a.z * s}; }
inline F3x4 operator+(F3 a, const F3x4& b) { return Broadcast(a) + b; }

inline Lanes Dot4(const F3x4& a, const F3x4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline F3x4 Select(IntLanes mask, const F3x4& yes, const F3x4& no) {
    return {Select(mask, yes.x, no.x), Select(mask, yes.y, no.y), Select(mask, yes.z, no.z)};
}

}  // namespace rt3d
