#include "texture/sample_texture.h"

namespace orbeline {

float WorkingArcTangent::Of(float nz, float nx) { return float(Atan(X(nz) / nx)); }

// The double arc tangent is within a few units of the last place of double
// of the true value, as is the one at working precision: where the double
// result lies clear of the halfway points between floats, both round to
// the same float.
float QuickArcTangent::Of(float nz, float nx) {
  const double ratio = double(nz) / nx, a = std::atan(ratio);
  const float f = float(a);
  if (ClearOfHalfway(a, f, 0x1p-49 * std::fabs(a))) return f;
  return WorkingArcTangent::Of(nz, nx);
}

template X SampleTexture<QuickArcTangent>(const Textures&, const Vector&, const Sphere&);

}  // namespace orbeline
