// A texture map wrapped around a sphere: longitude to columns, height to rows.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "scene/scene.h"
#include "arith/extended.h"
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

// atan(k / 16), k = 0..16, each the double nearest the true value.
inline constexpr double atanSixteenths[17] = {
    0x0.0p+0,
    0x1.ff55bb72cfdeap-5,
    0x1.fd5ba9aac2f6ep-4,
    0x1.7b97b4bce5b02p-3,
    0x1.f5b75f92c80ddp-3,
    0x1.362773707ebccp-2,
    0x1.6f61941e4def1p-2,
    0x1.a64eec3cc23fdp-2,
    0x1.dac670561bb4fp-2,
    0x1.0657e94db30d0p-1,
    0x1.1e00babdefeb4p-1,
    0x1.345f01cce37bbp-1,
    0x1.4978fa3269ee1p-1,
    0x1.5d58987169b18p-1,
    0x1.700a7c5784634p-1,
    0x1.819d0b7158a4dp-1,
    0x1.921fb54442d18p-1,
};
inline constexpr double halfPi = 0x1.921fb54442d18p+0;

// atan(y / x) for 0 <= y <= x, x > 0, within 2^-49 of its magnitude. With
// q = y / x (within 2^-53) and c = k / 16 nearest it, atan q = atan c +
// atan z, z = (q - c) / (1 + q c), |z| <= 1/32 + 2^-53: q - c is exact
// (c / 2 <= q <= 2c, or c = 0), the quotient within 2^-51 of z, and the
// series to z^9 within |z|^11 / 11 < 2^-53.4 |z| of atan z (alternating,
// falling terms), evaluated within 1.01 2^-53 of itself; with |z| <= 1.01
// atan q, atan c <= 2.02 atan q and q / atan q <= 4 / pi, the sum is within
// (1.01 + 2.02 + 8.08 + 1.27) 2^-53 < 2^-49.4 of atan(y / x).
inline double ArcTangentUpToOne(double y, double x) {
  const double q = y / x;
  const int k = int(q * 16 + 0.5);
  const double c = k * 0.0625;
  const double z = (q - c) / (1 + q * c);
  const double zz = z * z;
  const double series = z + z * zz * (-1.0 / 3 + zz * (1.0 / 5 + zz * (-1.0 / 7 + zz * (1.0 / 9))));
  return atanSixteenths[k] + series;
}

// v lies farther than 32 units of its last place from both halfway points
// between the floats around it, so does every value within 2^-48 |v| of
// it, and all of them round to float(v): in the normal float range a
// halfway point is where the 29 bits of v's significand below a float's
// are 1 followed by zeros, the last one of a binade too.
inline bool ClearOfFloatHalfway(double v) {
  const double a = std::fabs(v);
  if (!(a >= 0x1p-125)) return false;
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const uint32_t below = uint32_t(bits) & 0x1fffffff;
  return below - (0x10000000u - 32) > 64;
}

}  // namespace arc_tangent

// atan(nz / nx) in double, taken to |ratio| <= 1 (atan r = pi/2 - atan(1 /
// r) beyond, within 2^-49 + 2^-51 of pi/4 there): within 1.25 2^-49 of the
// true value, as the arc tangent at working precision of the rounded ratio
// is within 2^-62 of it. Where the double value is clear of the float
// halfway points by 2^-48 of itself, both round to the same float.
inline Real QuickArcTangent::Of(Real nz, Real nx) {
  using namespace arc_tangent;
  const double y = std::fabs(double(nz)), x = std::fabs(double(nx));
  if (!(y > 0 && x > 0 && y < INFINITY && x < INFINITY)) return WorkingArcTangent::Of(nz, nx);
  const double magnitude = y <= x ? ArcTangentUpToOne(y, x) : halfPi - ArcTangentUpToOne(x, y);
  const double a = (nz < 0) != (nx < 0) ? -magnitude : magnitude;
  if (ClearOfFloatHalfway(a)) return float(a);
  return WorkingArcTangent::Of(nz, nx);
}

// Bilinear blend (0..255, unrounded) of the four texels around the point
// with this surface normal.
template <class ArcTangent = QuickArcTangent>
X SampleTexture(const Textures& textures, const Vector& surfaceNormal, const Sphere& sphere) {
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
  const Real texU = Real(X(angle) * 20.212677772670727 + sphere.spin);
  const Real texV = Real(63 - X(63.0f) * n.y);
  const int16_t iu = FloorToInt(texU), iv = FloorToInt(texV);
  const Real fu = texU - iu, fv = texV - iv;

  // A normal a hair above the pole gives row -1: it wraps like the others.
  const int c0 = iu & 127, c1 = (iu + 1) & 127, r0 = iv & 127, r1 = (iv + 1) & 127;
  const int slot = sphere.texture;
  const X t00 = textures.at(c0, r0, slot), t10 = textures.at(c1, r0, slot);
  const X t01 = textures.at(c0, r1, slot), t11 = textures.at(c1, r1, slot);

  const Real a = Real((1 - X(fv)) * t00 + t01 * fv);
  const Real b = Real((1 - X(fv)) * t10 + t11 * fv);
  return (1 - X(fu)) * a + X(b) * fu;
}

extern template X SampleTexture<QuickArcTangent>(const Textures&, const Vector&, const Sphere&);

}  // namespace orbeline
