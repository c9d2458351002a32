#include "texture/sample_texture.h"

namespace orbeline {

Real WorkingArcTangent::Of(Real nz, Real nx) { return Real(Atan(X(nz) / nx)); }

// The double arc tangent is within a few units of the last place of double
// of the true value, as is the one at working precision: where the double
// result lies clear of the halfway points between floats, both round to
// the same float.
Real QuickArcTangent::Of(Real nz, Real nx) {
  const double ratio = double(nz) / double(nx), a = std::atan(ratio);
  const float f = float(a);
  if (ClearOfHalfway(a, f, 0x1p-49 * std::fabs(a))) return f;
  return WorkingArcTangent::Of(nz, nx);
}

template X SampleTexture<QuickArcTangent>(const Textures&, const Vector&, const Sphere&);

}  // namespace orbeline
