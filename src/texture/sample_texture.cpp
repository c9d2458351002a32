/*
 * The slower arc tangent, which QuickArcTangent falls back on near float halfway points.
 */
#include "texture/sample_texture.h"

namespace orbeline {

// Widening nz first makes the division run in X; TexturePointOf handles nx = 0 itself.
Real WorkingArcTangent::Of(Real nz, Real nx) { return Real(Atan(X(nz) / nx)); }

}  // namespace orbeline
