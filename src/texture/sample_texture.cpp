#include "texture/sample_texture.h"

namespace orbeline {

Real WorkingArcTangent::Of(Real nz, Real nx) { return Real(Atan(X(nz) / nx)); }

template X SampleTexture<QuickArcTangent>(const Textures&, const Vector&, const Sphere&);

}  // namespace orbeline
