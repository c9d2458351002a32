// The renderer's sums of products rounded to a stored float, taken in
// double where that gives the working precision's float, for the policies
// that ask for it (KernelsInDouble); the others, and every case the double
// cannot vouch for, take the working steps.
//
// With u = 2^-53 and w = 2^-64 the relative errors of a rounding to double
// and to 64 bits: the products of two floats are exact in double (48 bits
// at most, between 2^-298 and 2^256), and a sum s = (p0 + p1) + p2 rounded
// twice lies within 2u (1 + u) M of the exact sum, M = |p0| + |p1| + |p2|,
// as the working steps' sum lies within 2w (1 + w) M of it: the two differ
// by under 2^-51.9 M. Where M <= 8 |s| that is below 2^-48.9 |s| (M rounded
// in double adds a relative 2^-52 at most), within the margin of
// ClearFloat: both round to the same float.
#pragma once

#include <cmath>

#include "arith/extended.h"
#include "geometry/vector_ops.h"
#include "render/shortcuts.h"
#include "scene/scene.h"
#include "arith/float_halfway.h"

namespace orbeline {

namespace in_double {

// a . b in double, and its M.
struct Sum {
  double value, magnitude;
};
inline Sum DotOf(const Vector& a, const Vector& b) {
  const double p0 = double(a.x) * double(b.x), p1 = double(a.y) * double(b.y), p2 = double(a.z) * double(b.z);
  return {(p0 + p1) + p2, (std::fabs(p0) + std::fabs(p1)) + std::fabs(p2)};
}

// float(k (a . b)), k a power of two: the scaling is exact in both and
// scales the bound with the sum.
inline bool ScaledDot(const Vector& a, const Vector& b, double k, Real& f) {
  const Sum s = DotOf(a, b);
  return s.magnitude <= 8 * std::fabs(s.value) && ClearFloat(k * s.value, f);
}

// float(2 (a . b) / d): the quotient adds u and w of itself to the sum's
// 2^-48.9, under 2^-48.8 in all.
inline bool TwiceDotOver(const Vector& a, const Vector& b, Real d, Real& f) {
  const Sum s = DotOf(a, b);
  return s.magnitude <= 8 * std::fabs(s.value) && ClearFloat(2 * s.value / double(d), f);
}

// float(v . v - r), one more rounding in each, its error bound on the
// magnitudes M + |r|: 3 (u + w)(1 + 2u) (M + |r|) < 2^-51.4 (M + |r|).
inline bool SquareLessBy(const Vector& v, Real r, Real& f) {
  const Sum s = DotOf(v, v);
  const double c = s.value - double(r);
  return s.magnitude + std::fabs(double(r)) <= 8 * std::fabs(c) && ClearFloat(c, f);
}

// float(sqrt(v . v)). The sum of squares has no cancellation: within
// 2u (1 + u) of the exact sum, the working one within 2w (1 + w), and the
// root halves that, then adds its own rounding, u or w: the two roots
// differ by under 2 (u + w)(1 + u) of themselves, 2^-51.9. A zero sum is
// left to the working steps.
inline bool LengthOf(const Vector& v, Real& f) {
  const Sum s = DotOf(v, v);
  return ClearFloat(std::sqrt(s.value), f);
}

// (127 s^82 + 125 cosine) 0.4 in double, the highlight's steps: s^82 by
// PowerBySquaringOf's eight roundings, ((s^64 s^16) s^2), written out (GCC
// 12 for 64-bit ARM took s for s^2 in the last product of that template's
// loops in double here).
inline double HighlightSum(Real cosine, Real s, int diffuseFactor, int highlightFactor, float weight) {
  const double s2 = double(s) * double(s), s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16,
               s64 = s32 * s32;
  const double power = (s64 * s16) * s2;
  return (power * highlightFactor + double(cosine) * diffuseFactor) * double(weight);
}
// Its float for 2^-8 <= s <= 1 and cosine >= 0: in the power the first
// square's error is raised to the 41st power, the next ones' to the 20th,
// 10th, 5th, 2nd and 1st, the two products' to the 1st, so it is
// s^82 (1 + e), |e| <= (1 + u)^81 - 1 (w for the working steps), and the
// product with 127, the sum with the exact 125 cosine (no cancellation)
// and the product with 0.4 add three more: within 84.01 (u + w) < 2^-46.6
// of the result, inside ClearFloat<128>'s 2^-46. With s >= 2^-8 every
// step stays above 2^-656, far inside the doubles.
inline bool LampHighlight(Real cosine, Real s, int diffuseFactor, int highlightFactor, float weight,
                          Real& term) {
  if (!(s >= 0x1p-8f && s <= 1 && cosine >= 0)) return false;
  return ClearFloat<128>(HighlightSum(cosine, s, diffuseFactor, highlightFactor, weight), term);
}

// float((p - c) / r): two roundings of exact operands, each within u of
// its result in double and w at working precision, so within
// 2 (u + w)(1 + u) < 2^-51.9 of each other. p = c gives +0 / r both ways.
inline bool OffsetOver(Real p, Real c, Real r, Real& f) {
  const double d = double(p) - double(c), q = d / double(r);
  return d == 0 && q == 0 ? (f = float(q), true) : ClearFloat(q, f);
}
// float(a b + c) and float(a b - c): an exact product and one rounding,
// within u and w of the result: 2 units of ClearFloat. A zero is an exact
// one, signed by the rules both follow.
inline bool ProductPlus(Real a, Real b, Real c, Real& f) {
  const double v = double(a) * double(b) + double(c);
  return v == 0 ? (f = float(v), true) : ClearFloat<2>(v, f);
}
inline bool ProductLess(Real a, Real b, Real c, Real& f) {
  const double v = double(a) * double(b) - double(c);
  return v == 0 ? (f = float(v), true) : ClearFloat<2>(v, f);
}

}  // namespace in_double

// Real(Dot(a, b)), Real(2 Dot(a, b)), Real(2 Dot(a, b) / d),
// Real(Dot(v, v) - r) and Real(Sqrt(Dot(v, v))), by the steps in double
// where the policy asks for them and they vouch for the float.
template <class Policy>
Real StoredDot(const Vector& a, const Vector& b) {
  if constexpr (KernelsInDouble<Policy>) {
    Real f;
    if (in_double::ScaledDot(a, b, 1, f)) return f;
  }
  return Real(Dot(a, b));
}
template <class Policy>
Real StoredTwiceDot(const Vector& a, const Vector& b) {
  if constexpr (KernelsInDouble<Policy>) {
    Real f;
    if (in_double::ScaledDot(a, b, 2, f)) return f;
  }
  return Real(2 * Dot(a, b));
}
template <class Policy>
Real StoredTwiceDotOver(const Vector& a, const Vector& b, Real d) {
  if constexpr (KernelsInDouble<Policy>) {
    Real f;
    if (in_double::TwiceDotOver(a, b, d, f)) return f;
  }
  return Real(2 * Dot(a, b) / d);
}
template <class Policy>
Real StoredSquareLessBy(const Vector& v, Real r) {
  if constexpr (KernelsInDouble<Policy>) {
    Real f;
    if (in_double::SquareLessBy(v, r, f)) return f;
  }
  return Real(Dot(v, v) - r);
}
template <class Policy>
Real StoredLength(const Vector& v) {
  if constexpr (KernelsInDouble<Policy>) {
    Real f;
    if (in_double::LengthOf(v, f)) return f;
  }
  return Real(Sqrt(Dot(v, v)));
}

}  // namespace orbeline
