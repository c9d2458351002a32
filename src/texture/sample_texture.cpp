#include "texture/sample_texture.h"

#include <cmath>
#include <cstdint>

#include "arith/numeric.h"

namespace orbeline {

namespace {

// float(atan(nz / nx)) at working precision, usually through the faster
// double atan: both are within a few units of the last place of double of
// the true value, so where the double result lies clear of the halfway
// points between floats they round to the same float.
float AtanOfRatio(float nz, float nx) {
  const double ratio = double(nz) / nx, a = std::atan(ratio);
  const float f = float(a);
  if (ClearOfHalfway(a, f, 0x1p-49 * std::fabs(a))) return f;
  return float(Atan(X(nz) / nx));
}

template <bool fast>
X Sample(const Textures& textures, const Vector& n, const Sphere& sphere) {
  // Longitude of (nx, nz) from +x towards +z, 0..2pi; nx = 0 counts as 0.
  float angle = 0;
  if (n.x != 0) {
    const float a = fast ? AtanOfRatio(n.z, n.x) : float(Atan(X(n.z) / n.x));
    if (n.x > 0 && n.z >= 0) {
      angle = a;
    } else if (n.x > 0) {
      angle = float(a + X(6.28318530717958));
    } else {
      angle = float(a + X(3.14159265358979));
    }
  }
  const float texU = float(X(angle) * 20.212677772670727 + sphere.spin);
  const float texV = float(63 - X(63.0f) * n.y);
  const int16_t iu = int16_t(floorf(texU)), iv = int16_t(floorf(texV));
  const float fu = texU - iu, fv = texV - iv;

  // A normal a hair above the pole gives row -1: it wraps like the others.
  const int c0 = iu & 127, c1 = (iu + 1) & 127, r0 = iv & 127, r1 = (iv + 1) & 127;
  const int slot = sphere.texture;
  const X t00 = textures.at(c0, r0, slot), t10 = textures.at(c1, r0, slot);
  const X t01 = textures.at(c0, r1, slot), t11 = textures.at(c1, r1, slot);

  const float a = float((1 - X(fv)) * t00 + t01 * fv);
  const float b = float((1 - X(fv)) * t10 + t11 * fv);
  return (1 - X(fu)) * a + X(b) * fu;
}

}  // namespace

X SampleTexture(const Textures& textures, const Vector& n, const Sphere& sphere) {
  return Sample<false>(textures, n, sphere);
}

X SampleTextureFast(const Textures& textures, const Vector& n, const Sphere& sphere) {
  return Sample<true>(textures, n, sphere);
}

}  // namespace orbeline
