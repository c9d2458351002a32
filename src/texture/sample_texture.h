// A texture map wrapped around a sphere: longitude to columns, height to rows.
#pragma once

#include <cmath>
#include <cstdint>

#include "scene/scene.h"
#include "arith/extended.h"
#include "texture/textures.h"

namespace orbeline {

// Two ways to the longitude's arc tangent, float(atan(nz / nx)) evaluated at
// working precision; both give the same float.
struct WorkingArcTangent {  // at working precision throughout
  static Real Of(Real nz, Real nx);
};
struct QuickArcTangent {  // through the double arc tangent where that is safe
  static Real Of(Real nz, Real nx);
};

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
