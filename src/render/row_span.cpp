#include "render/row_span.h"

#include <cmath>

#include "geometry/vector_ops.h"
#include "arith/numeric.h"

namespace orbeline {

namespace {
float Component(const Vector& v, int axis) { return axis == 1 ? v.x : axis == 2 ? v.y : v.z; }
}  // namespace

// Cuts the sphere with the row plane and projects the two tangents from the
// eye to that circle onto the row line.
void ComputeRowSpan(const Sphere& sphere, const Vector& N, const float& D, const Vector& P0,
                    const Vector& u, RowSpan& span) {
  const Vector& C = sphere.centre;
  const float R = sphere.radius;
  const int16_t axis = RoundToInteger(DominantAxis(N), "ComputeRowSpan");

  const float d = CentreDistance(sphere, N, D);
  if (d > R) {
    span.state = spanPassed;
    return;
  }
  if (d < -R) {
    span.state = spanNone;
    return;
  }
  const Vector F{float(C.x - X(N.x) * d), float(C.y - X(N.y) * d), float(C.z - X(N.z) * d)};
  const float rc2 = float(X(R) * R - X(d) * d);
  const Vector V{F.x - eye.x, F.y - eye.y, F.z - eye.z};
  const float v2 = float(Dot(V, V));
  if (v2 <= rc2) {
    span.state = spanWhole;
    return;
  }
  Vector W;
  Cross(V, N, W);
  const float m = rc2 / v2;
  const float s = std::sqrt(m);
  const float c = float(Sqrt(1 - X(m)));

  // Drop the coordinate in which the plane normal is largest.
  const int p = axis == 1 ? 2 : 1;
  const int q = axis == 3 ? 2 : 3;
  const float sWp = float(X(s) * Component(W, p)), cVp = float(X(c) * Component(V, p));
  const float sWq = float(X(s) * Component(W, q)), cVq = float(X(c) * Component(V, q));
  const float T1p = sWp + cVp, T2p = cVp - sWp;
  const float T1q = sWq + cVq, T2q = cVq - sWq;
  const float A = float(X(Component(P0, p)) - Component(eye, p));
  const float B = float(X(Component(eye, q)) - Component(P0, q));
  const float up = Component(u, p), uq = Component(u, q);

  const float den1 = float(X(uq) * T1p - X(up) * T1q);
  if (den1 != 0) {
    span.lastColumn = RoundDown(float((X(T1q) * A + X(T1p) * B) / den1));
  } else {
    span.lastColumn = 319;
  }
  const float den2 = float(X(uq) * T2p - X(up) * T2q);
  if (den2 != 0) {
    span.firstColumn = RoundUp(float((X(T2q) * A + X(T2p) * B) / den2));
  } else {
    span.firstColumn = 0;
  }

  if (span.firstColumn >= 320 || span.lastColumn < 0) {
    span.state = spanNone;
  } else {
    if (span.lastColumn >= 320) span.lastColumn = 319;
    if (span.firstColumn < 0) span.firstColumn = 0;
    span.state = span.firstColumn == 0 && span.lastColumn == 319 ? spanWhole : spanPartial;
  }
  if (span.firstColumn > span.lastColumn) span.state = spanNone;
}

void FindPassedRows(const World& world, PassedRows& passed) {
  for (int i = 0; i < sphereCount; ++i) {
    const Sphere& s = world.scene.spheres[i];
    int r = firstImageRow;
    while (r <= lastImageRow &&
           !(CentreDistance(s, world.tables.rowNormals[r], world.tables.rowOffsets[r]) > s.radius)) {
      ++r;
    }
    passed.from[i] = r;
  }
}

void RowSpans(const World& world, const PassedRows& passed, int r, RowSpan (&spans)[sphereCount]) {
  const Vector rowOrigin{0, float(r), 0}, rowDirection{1, 0, 0};
  for (int i = 0; i < sphereCount; ++i) {
    spans[i] = {};
    if (r > passed.from[i]) {
      spans[i].state = spanPassed;
    } else {
      ComputeRowSpan(world.scene.spheres[i], world.tables.rowNormals[r], world.tables.rowOffsets[r],
                     rowOrigin, rowDirection, spans[i]);
    }
  }
}

}  // namespace orbeline
