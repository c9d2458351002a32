// A texture map wrapped around a sphere: longitude to columns, height to rows.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "scene/scene.h"
#include "arith/extended.h"
#include "arith/float_halfway.h"
#include "texture/textures.h"

namespace orbeline {

// Two ways to the longitude's arc tangent, float(atan(nz / nx)) evaluated at
// working precision; both give the same float.
struct WorkingArcTangent {  // at working precision throughout
  static Real Of(Real nz, Real nx);
};
struct QuickArcTangent {  // through a double arc tangent where that is safe
  static Real Of(Real nz, Real nx);
};

namespace arc_tangent {

// The directions (steps - |k|, k), k = -steps..steps, from -y to +y
// through +x: on each, y / (|x| + |y|) is k / steps.
inline constexpr int steps = 64;
// atan(k / (64 - k)), k = 0..64, each the double nearest the true value.
inline constexpr double stepAngles[steps + 1] = {
    0x0.0p+0,
    0x1.040aa9d876414p-6,
    0x1.082a9d2ea2cb8p-5,
    0x1.928f96e6fbb9fp-5,
    0x1.10a9c765f3724p-4,
    0x1.5a4a8d902648cp-4,
    0x1.a638e696c9002p-4,
    0x1.f482ec5d937ccp-4,
    0x1.229aec47638ddp-3,
    0x1.4c2ee6e965890p-3,
    0x1.7702cddd7d574p-3,
    0x1.a31b3ec4e7b9ep-3,
    0x1.d07bea194b991p-3,
    0x1.ff276e12169bdp-3,
    0x1.178f97ed1f891p-2,
    0x1.303199d344619p-2,
    0x1.4978fa3269ee1p-2,
    0x1.63641df399041p-2,
    0x1.7df07e4bc3634p-2,
    0x1.991a96f3e3f0bp-2,
    0x1.b4ddd66a37b40p-2,
    0x1.d13490f368ce7p-2,
    0x1.ee17f71806e65p-2,
    0x1.05c0082be345cp-1,
    0x1.14b1dd5f90ce1p-1,
    0x1.23dc57f9f94f0p-1,
    0x1.3339c81509658p-1,
    0x1.42c3f9a12947dp-1,
    0x1.5274400eea72bp-1,
    0x1.624384f83cef6p-1,
    0x1.722a598d15d3ap-1,
    0x1.82210a666e167p-1,
    0x1.921fb54442d18p-1,
    0x1.a21e6022178c9p-1,
    0x1.b21510fb6fcf7p-1,
    0x1.c1fbe59048b3ap-1,
    0x1.d1cb2a799b306p-1,
    0x1.e17b70e75c5b3p-1,
    0x1.f105a2737c3d9p-1,
    0x1.00318947462a0p+0,
    0x1.07c6c6947a6a8p+0,
    0x1.0f3fb12e512eap+0,
    0x1.1699b77e4117fp+0,
    0x1.1dd29107689dfp+0,
    0x1.24e83fa9b4e48p+0,
    0x1.2bd90f8749d55p+0,
    0x1.32a395b151f8bp+0,
    0x1.3946adc75c908p+0,
    0x1.3fc176b7a8560p+0,
    0x1.46134ecf71b92p+0,
    0x1.4c3bcf48faef4p+0,
    0x1.523ac781fffe1p+0,
    0x1.58103801195e6p+0,
    0x1.5dbc4d6ba5da5p+0,
    0x1.633f5b889326ap+0,
    0x1.6899d86716206p+0,
    0x1.6dcc57bb565fdp+0,
    0x1.72d7867e6999bp+0,
    0x1.77bc26dad6418p+0,
    0x1.7c7b0c6b406d0p+0,
    0x1.811518cde39a6p+0,
    0x1.858b388d0af3bp+0,
    0x1.89de605acdbb3p+0,
    0x1.8e0f8a9ce0f88p+0,
    0x1.921fb54442d18p+0,
};

// Direction k + steps: its x, its y and its angle from +x.
struct Directions {
  double x[2 * steps + 1], y[2 * steps + 1], angle[2 * steps + 1];
};
constexpr Directions MakeDirections() {
  Directions d{};
  for (int k = -steps; k <= steps; ++k) {
    const int m = k < 0 ? -k : k;
    d.x[k + steps] = steps - m;
    d.y[k + steps] = k;
    d.angle[k + steps] = k < 0 ? -stepAngles[m] : stepAngles[m];
  }
  return d;
}
inline constexpr Directions directions = MakeDirections();

// atan(y / x) within 2^-49 of its magnitude; NaN where the ratio has no
// finite t below, a zero where y is zero.
//
// t = y / (x + copysign(y, x)) is within 2^-51.9 |T| of T = T(phi) =
// tan phi / (1 + |tan phi|), phi = atan(y / x), and u = t 64 + 64.5 is
// within 2^-44.9 of T 64 + 64.5, so the direction k = floor(u) - 64 has
// |T - k / 64| <= (1/2 + 2^-44.9) / 64. As 1 <= dphi / dT <= 2, its angle
// theta is within 2^-6 (1 + 2^-43.9) of phi and, for k != 0, within
// 3.001 |phi| of 0 (|phi| >= |T|). With (c, s) the direction,
// z = (y c - x s) / (x c + y s) is tan(phi - theta), rounded once: c and s
// are whole numbers to 64 and, for 0 < |k| < 64, neither of y and x is 128
// times the other, so the products, their sum and their difference are
// whole multiples of the smaller float's last place, below 2^38 of them.
// |z| <= 1.0001 2^-6 and |z| <= 2.001 |phi|; the series to z^7 is within
// |z|^9 / 9 < 2^-51.1 |z| of atan z (alternating, falling terms). In units
// of 2^-53 |phi|: z's rounding 2.01, the series' sum 2.01 and its
// remainder 7.2, the table 3.01, the last sum 1.01; within
// 15.3 2^-53 < 2^-49 of phi. Out of the finite, nonzero ratios: a NaN t (a
// NaN, both zero, both infinite, y infinite) returns NaN, as does x
// infinite (inf 0 in z); y = +-0 gives k = 0 and a zero.
inline double ArcTangentOf(Real ry, Real rx) {
  const double y = ry, x = rx;
  const double t = y / (x + std::copysign(y, x));
  if (!(t == t)) return t;
  const long k = long(t * steps + (steps + 0.5));
  const Directions& d = directions;
  const double z = (y * d.x[k] - x * d.y[k]) / (x * d.x[k] + y * d.y[k]);
  const double zz = z * z;
  const double series = z + z * zz * (-1.0 / 3 + zz * (1.0 / 5 + zz * (-1.0 / 7)));
  return d.angle[k] + series;
}

}  // namespace arc_tangent

// atan(nz / nx) in double within 2^-49 of the true value, and the arc
// tangent at working precision of the rounded ratio within 2^-62 of it:
// where the double value is clear of the float halfway points by 2^-48 of
// itself, both round to the same float.
inline Real QuickArcTangent::Of(Real nz, Real nx) {
  using namespace arc_tangent;
  const double a = ArcTangentOf(nz, nx);
  if (ClearOfFloatHalfway(a)) return float(a);
  return WorkingArcTangent::Of(nz, nx);
}

// Texture columns per radian of longitude: 128 / 2pi.
inline constexpr double columnsPerRadian = 20.212677772670727;

// Two ways to the steps of the texture point whose results a double gives
// at less cost: TextureInDouble::Column and TextureInDouble::Scaled return false where
// they cannot vouch for the working precision's float, and the caller
// takes the working steps.
struct TextureInDouble {
  // float(angle c + spin) at working precision, c = columnsPerRadian. With
  // P = angle c exactly, the working steps give S64, P64 + spin rounded to
  // 64 bits, P64 being P so rounded; in double, p = angle c and s = p + spin,
  // each rounded. With u = 2^-53, w = 2^-64 and M = |p| + |spin|:
  // |s - (p + spin)| <= u M, |p - P64| <= (u + w) |P|, |(P64 + spin) - S64|
  // <= w (|P64| + |spin|), so |s - S64| <= (2u + 2w)(1 + 2u) M < 2^-51.9 M,
  // below 2^-48 |s| where M <= 8 |s| (M rounded: a relative 2^-53 more).
  // Below 2^127 no rounding to float overflows, a flag the working steps
  // raise.
  static bool Column(Real angle, int spin, Real& column) {
    const double p = double(angle) * columnsPerRadian, s = p + spin;
    return std::fabs(p) + std::abs(spin) <= 8 * std::fabs(s) && ClearFloat(s, column);
  }
  // float(((1 - fu) a + b fu) value / divisor) at working precision, for
  // 0 <= fu <= 1, a, b >= 0 and divisor > 0: six steps, each rounded once,
  // none of them a difference of values of one sign or a sum of values of
  // two, so each result is the exact one times (1 + e), |e| <= u in double
  // and w at working precision, and q = Q (1 + E), |E| <= (1 + u)^6 - 1,
  // against Q64 = Q (1 + E'), |E'| <= (1 + w)^6 - 1, Q exact:
  // |q - Q64| <= 6.01 (u + w) Q < 2^-50.4 |q|. A zero comes from a zero
  // factor alone (a nonzero Q is above 2^-149 2^-149 2^-24 2^-149 / divisor,
  // far inside the doubles), with its sign by the rules both follow.
  static bool Scaled(Real fu, Real a, Real b, Real value, int divisor, Real& scaled) {
    if (!(fu >= 0 && fu <= 1 && a >= 0 && b >= 0)) return false;
    const double t = (1 - double(fu)) * double(a) + double(b) * double(fu);
    const double q = t * double(value) / divisor;
    if (q != 0) return ClearFloat(q, scaled);
    scaled = float(q);
    return true;
  }
  // float((1 - fv) t0 + t1 fv) at working precision, both rows at once, for
  // 0 <= fv <= 1 and texels t0, t1 >= 0: three steps each rounded once, none
  // cancelling, so as above the double lies within 3.01 (u + w) < 2^-51.4
  // of the working result; a zero sum is two zero terms, +0 both ways.
  static bool Rows(Real fv, int t00, int t01, int t10, int t11, Real& a, Real& b) {
    if (!(fv >= 0 && fv <= 1 && (t00 | t01 | t10 | t11) >= 0)) return false;
    const double rest = 1 - double(fv);
    const double da = rest * t00 + t01 * double(fv), db = rest * t10 + t11 * double(fv);
    return (da == 0 ? (a = 0, true) : ClearFloat(da, a)) && (db == 0 ? (b = 0, true) : ClearFloat(db, b));
  }
  // float(63 - 63 ny): an exact product and one rounding, within 2^-53 of
  // the result, the working one within 2^-64 of it; 2 units of ClearFloat.
  static bool Row(Real ny, Real& v) {
    const double d = 63 - 63 * double(ny);
    return d == 0 ? (v = 0, true) : ClearFloat<2>(d, v);
  }
};

// The texture at a point: the blend of its two texel rows (0..255, each
// stored), a at the left column and b at the right, with fu the weight of
// b. Inline where the shading calls it: a call there cost more than its own
// steps saved. inDouble: the column, row and blends by TextureInDouble where
// it can.
struct TexturePoint {
  Real fu, a, b;
};
template <class ArcTangent = QuickArcTangent, bool inDouble = false>
[[gnu::always_inline]] inline TexturePoint TexturePointOf(const Textures& textures, const Vector& surfaceNormal,
                                                         const Sphere& sphere) {
  const Vector& n = surfaceNormal;
  // Longitude of (nx, nz) from +x towards +z, 0..2pi; nx = 0 counts as 0.
  Real angle = 0;
  if (n.x != 0) {
    const Real a = ArcTangent::Of(n.z, n.x);
    if (n.x > 0 && n.z >= 0) {
      angle = a;
    } else if (n.x > 0) {
      angle = Real(a + X(6.28318530717958));
    } else {
      angle = Real(a + X(3.14159265358979));
    }
  }
  Real texU;
  if (!inDouble || !TextureInDouble::Column(angle, sphere.spin, texU)) {
    texU = Real(X(angle) * columnsPerRadian + sphere.spin);
  }
  Real texV;
  if (!inDouble || !TextureInDouble::Row(n.y, texV)) texV = Real(63 - X(63.0f) * n.y);
  // texU is not below 0 (angle and spin are not) unless it is a NaN.
  const int16_t iu = FloorOfNonNegative(texU), iv = FloorToInt(texV);
  const Real fu = texU - iu, fv = texV - iv;

  // A normal a hair above the pole gives row -1: it wraps like the others.
  const int c0 = iu & 127, c1 = (iu + 1) & 127;
  const int16_t* row0 = textures.Row(iv & 127, sphere.texture);
  const int16_t* row1 = textures.Row((iv + 1) & 127, sphere.texture);
  Real a, b;
  if (!inDouble || !TextureInDouble::Rows(fv, row0[c0], row1[c0], row0[c1], row1[c1], a, b)) {
    const X t00 = row0[c0], t10 = row0[c1], t01 = row1[c0], t11 = row1[c1];
    a = Real((1 - X(fv)) * t00 + t01 * fv);
    b = Real((1 - X(fv)) * t10 + t11 * fv);
  }
  return {fu, a, b};
}

// The blend of the point's rows, unrounded.
[[gnu::always_inline]] inline X Blend(const TexturePoint& t) { return (1 - X(t.fu)) * t.a + X(t.b) * t.fu; }

// Bilinear blend (0..255, unrounded) of the four texels around the point
// with this surface normal.
template <class ArcTangent = QuickArcTangent>
[[gnu::always_inline]] inline X SampleTexture(const Textures& textures, const Vector& surfaceNormal,
                                              const Sphere& sphere) {
  return Blend(TexturePointOf<ArcTangent>(textures, surfaceNormal, sphere));
}

}  // namespace orbeline
