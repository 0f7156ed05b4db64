// Functions of four lanes at once for shading four points, a lane each;
// every lane's result depends on that lane's inputs alone. The logarithm
// and the power are fitted here rather than taken from the C library, four
// calls a vector and not the same bits in the native and the 32-bit builds.
#pragma once

#include <cstdint>

#include "platform/runtime/core/math/lanes.h"

namespace rt3d {

// 1 / sqrt(x) to about 23 bits: the processor's estimate and one Newton
// step. The same input gives the same result on one machine.
inline Lanes InverseSqrt4(Lanes x) {
    const Lanes r = InverseSqrtEstimate(x);
    return r * (1.5f - 0.5f * x * r * r);
}

// The unit vectors along `a`, or `fallback` where `a` has no usable length.
inline F3x4 NormalizeFastOr4(const F3x4& a, const F3x4& fallback) {
    const Lanes squared = Dot4(a, a);
    const IntLanes usable = (squared > 1e-30f) & (squared < 1e30f);
    return Select(usable, a * InverseSqrt4(squared), fallback);
}

// Largest integer not above x. Floats from 2^23 up are whole already (and
// NaN stays NaN), so they pass as they are.
inline Lanes Floor4(Lanes x) {
    const Lanes magnitude = FloatsOf(BitsOf(x) & 0x7FFFFFFF);
    const Lanes truncated = ToFloat(Truncated(x));
    const Lanes below = truncated - Only(truncated > x, Splat(1.0f));
    return Select(magnitude < 8388608.0f, below, x);
}

// log2(x) for positive normal x, within about 1e-5 of log2(x) and exact
// at powers of 2 (a polynomial fitted to log2(1 + t) / t over the mantissa
// brought within [1/sqrt 2, sqrt 2)). Infinity gives 128.
inline Lanes Log2Of4(Lanes x) {
    const IntLanes bits = BitsOf(x);
    IntLanes exponent = (IntLanes)((UintLanes)bits >> 23) - 127;
    Lanes m = FloatsOf((bits & 0x007FFFFF) | 0x3F800000);
    const IntLanes high = m >= 1.41421356f;
    m = Select(high, m * 0.5f, m);
    exponent = exponent - high;  // the mask is -1
    const Lanes t = m - 1.0f;
    Lanes p = Splat(-0.20685812f);
    p = p * t + 0.31840712f;
    p = p * t + -0.36641326f;
    p = p * t + 0.47979388f;
    p = p * t + -0.72120847f;
    p = p * t + 1.44270180f;
    return ToFloat(exponent) + t * p;
}

// 2^x for x <= 0, within about 2e-7 of it relatively; below -126 it is
// taken as -126 (about 1e-38).
inline Lanes Exp2Of4(Lanes x) {
    x = Max(x, Splat(-126.0f));
    const Lanes whole = Floor4(x);
    const Lanes f = x - whole;
    Lanes p = Splat(0.0018951072f);
    p = p * f + 0.0089462148f;
    p = p * f + 0.055863283f;
    p = p * f + 0.24014077f;
    p = p * f + 0.69315462f;
    p = p * f + 1.0f;
    return p * FloatsOf((IntLanes)((UintLanes)(Truncated(whole) + 127) << 23));
}

// Fields of four records, a lane each, read once when the four are one
// record (as they mostly are).
template <typename Record>
class LaneFields {
public:
    explicit LaneFields(const Record* const (&r)[4]) : r_(r), one_(r[0] == r[1] && r[0] == r[2] && r[0] == r[3]) {}

    template <typename Field>
    Lanes Scalar(Field field) const {
        if (one_) return Splat(field(*r_[0]));
        return Lanes{field(*r_[0]), field(*r_[1]), field(*r_[2]), field(*r_[3])};
    }

    template <typename Field>
    F3x4 Vector(Field field) const {
        if (one_) return Broadcast(field(*r_[0]));
        const F3 a = field(*r_[0]), b = field(*r_[1]), c = field(*r_[2]), d = field(*r_[3]);
        return {Lanes{a.x, b.x, c.x, d.x}, Lanes{a.y, b.y, c.y, d.y}, Lanes{a.z, b.z, c.z, d.z}};
    }

private:
    const Record* const (&r_)[4];
    bool one_;
};

}  // namespace rt3d
