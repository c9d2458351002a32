#include "render/camera.h"

#include "arith/numeric.h"
#include "geometry/vector_ops.h"
#include "render/world.h"

namespace orbeline {

void PrepareRowTables(RowTables& tables) {
  for (int i = -160; i <= 160; ++i) tables.squares[i + 160] = int16_t(i * i);
  // Rays from the eye to the row's left end (0, r, 0) and right end (319, r, 0).
  Vector a{Real(0 - X(eye.x)), 0, Real(0 - X(eye.z))};
  Vector b{Real(rightmostColumn - X(eye.x)), 0, Real(0 - X(eye.z))};
  for (int r = 0; r < screenHeight; ++r) {
    a.y = b.y = Real(r - X(eye.y));
    Vector n;
    Cross(b, a, n);
    Normalize(n);
    tables.rowNormals[r] = n;
    tables.rowOffsets[r] = Real(-Dot(n, eye));
  }
}

Real RowSquareSum(int r) {
  const Real dy = Real(r - X(eye.y));
  return Real(X(dy) * dy + X(eyeDepth) * eyeDepth);
}

Vector PixelRay(const RowTables& tables, int x, int r, Real rowSquareSum) {
  // (dx, dy, dz) / sqrt(dx^2 + dy^2 + dz^2), dx^2 from the table.
  const Real dx = Real(x - X(eye.x)), dy = Real(r - X(eye.y));
  const int16_t k = RoundToInteger(dx, renderingWhere);
  const Real invLen = Real(1 / Sqrt(tables.squareTable(k) + X(rowSquareSum)));
  return {dx * invLen, dy * invLen, eyeDepth * invLen};
}

}  // namespace orbeline
