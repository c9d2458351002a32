#include "texture/sample_texture.h"

#include <cstring>

namespace orbeline {

Real WorkingArcTangent::Of(Real nz, Real nx) { return Real(Atan(X(nz) / nx)); }

namespace {

// atan(k / 16), k = 0..16, each the double nearest the true value.
constexpr double atanSixteenths[17] = {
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
constexpr double halfPi = 0x1.921fb54442d18p+0;

// atan(y / x) for 0 <= y <= x, x > 0, within 2^-49 of its magnitude. With
// q = y / x (within 2^-53) and c = k / 16 nearest it, atan q = atan c +
// atan z, z = (q - c) / (1 + q c), |z| <= 1/32 + 2^-53: q - c is exact
// (c / 2 <= q <= 2c, or c = 0), the quotient within 2^-51 of z, and the
// series to z^9 within |z|^11 / 11 < 2^-53.4 |z| of atan z (alternating,
// falling terms), evaluated within 1.01 2^-53 of itself; with |z| <= 1.01
// atan q, atan c <= 2.02 atan q and q / atan q <= 4 / pi, the sum is within
// (1.01 + 2.02 + 8.08 + 1.27) 2^-53 < 2^-49.4 of atan(y / x).
double ArcTangentUpToOne(double y, double x) {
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
bool ClearOfFloatHalfway(double v) {
  const double a = std::fabs(v);
  if (!(a >= 0x1p-125)) return false;
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const uint32_t below = uint32_t(bits) & 0x1fffffff;
  return below - (0x10000000u - 32) > 64;
}

}  // namespace

// atan(nz / nx) in double, taken to |ratio| <= 1 (atan r = pi/2 - atan(1 /
// r) beyond, within 2^-49 + 2^-51 of pi/4 there): within 1.25 2^-49 of the
// true value, as the arc tangent at working precision of the rounded ratio
// is within 2^-62 of it. Where the double value is clear of the float
// halfway points by 2^-48 of itself, both round to the same float.
Real QuickArcTangent::Of(Real nz, Real nx) {
  const double y = std::fabs(double(nz)), x = std::fabs(double(nx));
  if (!(y > 0 && x > 0 && y < INFINITY && x < INFINITY)) return WorkingArcTangent::Of(nz, nx);
  const double magnitude = y <= x ? ArcTangentUpToOne(y, x) : halfPi - ArcTangentUpToOne(x, y);
  const double a = (nz < 0) != (nx < 0) ? -magnitude : magnitude;
  if (ClearOfFloatHalfway(a)) return float(a);
  return WorkingArcTangent::Of(nz, nx);
}

template X SampleTexture<QuickArcTangent>(const Textures&, const Vector&, const Sphere&);

}  // namespace orbeline
