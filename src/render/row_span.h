// The columns of an image row whose primary rays can meet a sphere.
#pragma once

#include <cstdint>

#include "arith/extended.h"
#include "render/events.h"
#include "render/world.h"
#include "scene/scene.h"

namespace orbeline {

constexpr int16_t spanPassed = -2;  // below this and every later row
constexpr int16_t spanNone = -1;    // no column on this row
constexpr int16_t spanPartial = 1;  // firstColumn..lastColumn
constexpr int16_t spanWhole = 2;    // every column

struct RowSpan {
  int16_t state;
  int16_t firstColumn;
  int16_t lastColumn;

  bool Holds(int x) const {
    return state == spanWhole || (state == spanPartial && firstColumn <= x && x <= lastColumn);
  }
};

// Signed distance of the sphere's centre from the row plane N . X + D = 0.
inline Real CentreDistance(const Sphere& sphere, const Vector& N, const Real& D) {
  const Vector& C = sphere.centre;
  return Real(((X(C.x) * N.x + X(N.y) * C.y) + X(N.z) * C.z) + D);
}

void ComputeRowSpan(const Sphere& sphere, const Vector& rowNormal, const Real& rowOffset,
                    const Vector& rowOrigin, const Vector& rowDirection, RowSpan& span);

// The spans of a frame drawn from row 20 upwards keep a sphere passed once
// it is. PassedRows gives the same states for any row order: the first row
// on which each sphere is passed (lastImageRow + 1 if none), found from the
// centre distances alone; RowSpans the spans of one row from it.
struct PassedRows {
  int from[sphereCount];
};
void FindPassedRows(const World& world, PassedRows& passed);
// The row's set-up and each span computed go to tally.
template <class Tally>
void RowSpans(const World& world, const PassedRows& passed, int r, RowSpan (&spans)[sphereCount],
              Tally& tally) {
  const Vector rowOrigin{0, Real(r), 0}, rowDirection{1, 0, 0};
  tally.Add(Event::row);
  for (int i = 0; i < sphereCount; ++i) {
    spans[i] = {};
    if (r > passed.from[i]) {
      spans[i].state = spanPassed;
    } else {
      tally.Add(Event::span);
      ComputeRowSpan(world.scene.spheres[i], world.tables.rowNormals[r], world.tables.rowOffsets[r],
                     rowOrigin, rowDirection, spans[i]);
    }
  }
}

// The spheres whose span holds column x (bit i: sphere i).
inline unsigned SpheresAt(const RowSpan (&spans)[sphereCount], int x) {
  unsigned held = 0;
  for (int i = 0; i < sphereCount; ++i) held |= unsigned(spans[i].Holds(x)) << i;
  return held;
}

// SpheresAt for every column of the row at once.
void ColumnSpheres(const RowSpan (&spans)[sphereCount], uint8_t (&held)[screenWidth]);

}  // namespace orbeline
