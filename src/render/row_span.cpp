/*
 * Works out which columns of a row can meet each sphere, by plane geometry in place of a test per
 * pixel. A sphere's signed distance from the row plane settles whether it is cut at all; the cut
 * circle's tangents then give the end columns. FindPassedRows relies on the same distance test,
 * and ColumnSpheres turns a row's finished spans into one bit mask per column.
 */
#include "render/row_span.h"

#include <algorithm>
#include <iterator>

#include <cmath>

#include "geometry/vector_ops.h"
#include "arith/numeric.h"
#include "render/events.h"

namespace orbeline {

namespace {
Real Component(const Vector& v, int axis) { return axis == 1 ? v.x : axis == 2 ? v.y : v.z; }
}  // namespace

// Cuts the sphere with the row plane and projects the two tangents from the
// eye to that circle onto the row line.
void ComputeRowSpan(const Sphere& sphere, const Vector& N, const Real& D, const Vector& P0,
                    const Vector& u, RowSpan& span) {
  const EventSpan counted(Event::span);
  const Vector& C = sphere.centre;
  const Real R = sphere.radius;
  const int16_t axis = RoundToInteger(DominantAxis(N), "ComputeRowSpan");

  const Real d = CentreDistance(sphere, N, D);
  if (d > R) {
    span.state = spanPassed;
    return;
  }
  if (d < -R) {
    span.state = spanNone;
    return;
  }
  // F is the centre dropped onto the plane and rc2 the cut circle's squared radius, which takes N
  // to be of unit length.
  const Vector F{Real(C.x - X(N.x) * d), Real(C.y - X(N.y) * d), Real(C.z - X(N.z) * d)};
  const Real rc2 = Real(X(R) * R - X(d) * d);
  const Vector V{F.x - eye.x, F.y - eye.y, F.z - eye.z};
  const Real v2 = Real(Dot(V, V));
  // With the eye inside or on the circle there are no two tangents; past here m is below 1, so the
  // root of 1 - m is real.
  if (v2 <= rc2) {
    span.state = spanWhole;
    return;
  }
  // W lies in the plane at right angles to V; s and c are the sine and cosine of the angle between
  // V and either tangent.
  Vector W;
  Cross(V, N, W);
  const Real m = rc2 / v2;
  const Real s = sqrtf(m);
  const Real c = Real(Sqrt(1 - X(m)));

  // Drop the coordinate in which the plane normal is largest.
  const int p = axis == 1 ? 2 : 1;
  const int q = axis == 3 ? 2 : 3;
  const Real sWp = Real(X(s) * Component(W, p)), cVp = Real(X(c) * Component(V, p));
  const Real sWq = Real(X(s) * Component(W, q)), cVq = Real(X(c) * Component(V, q));
  const Real T1p = sWp + cVp, T2p = cVp - sWp;
  const Real T1q = sWq + cVq, T2q = cVq - sWq;
  const Real A = Real(X(Component(P0, p)) - Component(eye, p));
  const Real B = Real(X(Component(eye, q)) - Component(P0, q));
  const Real up = Component(u, p), uq = Component(u, q);

  // A zero denominator means the tangent runs parallel to the row line, so that end goes to the
  // screen's edge.
  const Real den1 = Real(X(uq) * T1p - X(up) * T1q);
  if (den1 != 0) {
    span.lastColumn = RoundDown(Real((X(T1q) * A + X(T1p) * B) / den1));
  } else {
    span.lastColumn = rightmostColumn;
  }
  const Real den2 = Real(X(uq) * T2p - X(up) * T2q);
  if (den2 != 0) {
    span.firstColumn = RoundUp(Real((X(T2q) * A + X(T2p) * B) / den2));
  } else {
    span.firstColumn = 0;
  }

  if (span.firstColumn >= screenWidth || span.lastColumn < 0) {
    span.state = spanNone;
  } else {
    if (span.lastColumn >= screenWidth) span.lastColumn = rightmostColumn;
    if (span.firstColumn < 0) span.firstColumn = 0;
    span.state = span.firstColumn == 0 && span.lastColumn == rightmostColumn ? spanWhole : spanPartial;
  }
  // Both ends round inwards, so tangents at 10.3 and 10.8 give 11..10: no column, whatever state
  // was set above.
  if (span.firstColumn > span.lastColumn) span.state = spanNone;
}

void FindPassedRows(const World& world, PassedRows& passed) {
  for (int i = 0; i < sphereCount; ++i) {
    const Sphere& s = world.scene.spheres[i];
    int r = firstImageRow;
    // The comparison matches ComputeRowSpan's, so both agree on the row where a sphere is passed.
    while (r <= lastImageRow &&
           !(CentreDistance(s, world.tables.rowNormals[r], world.tables.rowOffsets[r]) > s.radius)) {
      ++r;
    }
    passed.from[i] = r;
  }
}

void ColumnSpheres(const RowSpan (&spans)[sphereCount], uint8_t (&held)[screenWidth]) {
  std::fill(std::begin(held), std::end(held), uint8_t(0));
  for (int i = 0; i < sphereCount; ++i) {
    const RowSpan& s = spans[i];
    if (s.state != spanWhole && s.state != spanPartial) continue;
    // A whole span may have returned before its columns were set, so they are not read.
    const int first = s.state == spanWhole ? 0 : s.firstColumn;
    const int last = s.state == spanWhole ? screenWidth - 1 : s.lastColumn;
    // Spheres 0 and 2 over one column give 1 | 4 = 5; a byte has room for eight spheres.
    for (int x = first; x <= last; ++x) held[x] = uint8_t(held[x] | 1u << i);
  }
}

}  // namespace orbeline
