// Vector kernels and the column roundings of a sphere's span.
#pragma once

#include <cstdint>

#include "scene/scene.h"
#include "arith/extended.h"

namespace orbeline {

// x.x' + y.y' + z.z', left to right, at working precision.
inline X Dot(const Vector& a, const Vector& b) {
  return SumOfProducts(a.x, b.x, a.y, b.y, a.z, b.z);
}

// out = a x b.
inline void Cross(const Vector& a, const Vector& b, Vector& out) {
  out.x = Real(X(a.y) * b.z - X(b.y) * a.z);
  out.y = Real(X(b.x) * a.z - X(a.x) * b.z);
  out.z = Real(X(a.x) * b.y - X(b.x) * a.y);
}

// Scales (x, y, z) to unit length, length being its length as stored; a
// zero vector becomes (+0, +0, +0).
inline void NormalizeBy(Real& x, Real& y, Real& z, Real length) {
  if (length == 0) {
    x = y = z = 0;
    return;
  }
  x = x / length;
  y = y / length;
  z = z / length;
}
inline void NormalizeBy(Vector& v, Real length) { NormalizeBy(v.x, v.y, v.z, length); }
inline void Normalize(Real& x, Real& y, Real& z) {
  NormalizeBy(x, y, z, Real(Sqrt(SumOfProducts(x, x, y, y, z, z))));
}
inline void Normalize(Vector& v) { Normalize(v.x, v.y, v.z); }

// 1, 2 or 3 for the axis of largest magnitude; ties go to the lower axis.
inline Real DominantAxis(const Vector& v) {
  Real best = fabsf(v.x), axis = 1;
  if (fabsf(v.y) > best) best = fabsf(v.y), axis = 2;
  if (fabsf(v.z) > best) axis = 3;
  return axis;
}

// Low 16 bits of the nearest-even 32-bit integer of y. Beyond the 32-bit
// range (never reached by the scenes) the result saturates to the 16-bit one.
inline int16_t Low16(X y) {
  const X n = Nearest(y);
  if (!(n >= -2147483648.0L && n <= 2147483647.0L)) return n > 0 ? 32767 : -32768;
  return int16_t(uint16_t(uint32_t(int32_t(n))));
}

// Ceiling of a fractional x; a whole x goes to the even of x and x + 1.
inline int16_t RoundUp(Real x) { return Low16(X(x) + 0.5f); }

// Floor of x, but a fraction above 1 - 17/2^24 counts as the next whole number.
inline int16_t RoundDown(Real x) { return Low16(X(x) + -0.4999989867210388f); }

}  // namespace orbeline
