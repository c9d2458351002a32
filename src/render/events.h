// The events of a row that the time model of a period PC prices: the steps
// the plain renderer takes for that row, counted the same whatever work the
// renderer saves (a shadow test left out because the sphere is known to
// miss still counts, since the plain steps solve for it).
#pragma once

#include <cstdint>

#include "arith/extended.h"

namespace orbeline {

enum class Event : uint8_t {
  row,            // the row's set-up: key poll, row values
  span,           // the columns of a sphere not yet passed below the row
  floorPixel,     // a near floor pixel: its ray, floor point, lamp offsets, stripe, colour
  farFloorPixel,  // a floor pixel at z 32766 or beyond, with its random base shade
  emptyPixel,     // a ray that meets nothing: its ray and the floor test
  spherePixel,    // a sphere seen directly: ray, hit, normal, view, mirror ray, shade
  sphereTest,     // the primary ray against a sphere whose span holds the column
  shadowTest,     // a ray towards a lamp against one sphere
  litLamp,        // the diffuse and highlight term of a lamp no sphere blocks
  mirrorRay,      // a mirror ray against the three spheres
  mirrorBounce,   // a mirror ray that met a sphere: the hit, its light and what it adds
  textureLookup,  // the blend of four texels at a textured sphere's point
};
constexpr int eventKinds = int(Event::textureLookup) + 1;

// The tally of a row's events, passed down its steps.
struct RowEvents {
  uint32_t count[eventKinds] = {};

  void Add(Event e, uint32_t n = 1) { count[int(e)] += n; }
  uint32_t& operator[](Event e) { return count[int(e)]; }
  uint32_t operator[](Event e) const { return count[int(e)]; }
  RowEvents& operator+=(const RowEvents& other) {
    for (int k = 0; k < eventKinds; ++k) count[k] += other.count[k];
    return *this;
  }
  bool operator==(const RowEvents&) const = default;
};

// The tally of rows that nothing prices: it keeps nothing and costs nothing.
struct NoEvents {
  constexpr void Add(Event, uint32_t = 1) const {}
};

// Arithmetic that counts its operations by event (the time model's
// measuring build) has its Real say where they go: Real::OpSpan(slot)
// sends them to slot until it ends.
template <class R>
struct EventOpSpan {
  constexpr explicit EventOpSpan(int) {}
};
template <class R>
  requires requires { typename R::OpSpan; }
struct EventOpSpan<R> : R::OpSpan {
  explicit EventOpSpan(int slot) : R::OpSpan(slot) {}
};

// From here to the end of the enclosing block the operations belong to an
// event, for arithmetic that counts them; nothing otherwise.
struct [[maybe_unused]] EventSpan : EventOpSpan<Real> {
  explicit EventSpan(Event e) : EventOpSpan<Real>(int(e)) {}
};

}  // namespace orbeline
