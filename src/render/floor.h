// The floor seen by a primary ray: its point, the light there for each set
// of shadowed lamps and the striped colour, and the far floor's noise.
#pragma once

#include <cstdint>
#include <vector>

#include "render/events.h"
#include "render/lighting.h"
#include "render/shortcuts.h"
#include "scene/scene.h"

namespace orbeline {

struct Frame;
class Random;

// Rays from the eye meet the floor farther than this depth only near the
// horizon, where the floor's base shade is noise.
constexpr Real farFloorZ = 32766;

// The primary ray's floor point, and the offset from the eye to it: false
// when the ray does not meet the floor in front of the eye.
bool FloorPoint(const Plane& floor, const Vector& ray, Vector& offset, Vector& hitPoint);
// The colour of a near floor point with this light: stripes by depth.
int FloorColour(const Vector& hitPoint, Real light);

// What a primary ray's floor point needs, whatever the spheres.
struct FloorSample {
  enum Kind : uint8_t { noFloor, nearFloor, farFloor };  // far: z at or beyond 32766
  Vector point;
  Real lampDistance[lightCount];
  Real light[4];     // by the set of shadowed lamps (bit l: lamp l)
  uint8_t colour[4];  // near floor: the colour for that light
  Kind kind;
};
void SampleFloor(const Scene& scene, const Vector& ray, FloorSample& floor);

// The set of lamps (bit l: lamp l) that spheres hide from the floor point;
// candidates per lamp as for Shadowed. Most floor points have none, so that
// case is decided where it is called. A lamp with no candidate is not tried
// here, but the plain steps try every sphere for it. It runs for every
// floor pixel a sphere may shadow: inlined into its caller, with its turns
// for the lamps unrolled.
template <class Policy, class Tally>
[[gnu::always_inline]] inline int ShadowedLampsTried(const Scene& scene, const SphereShadows& shadows,
                                                     const FloorSample& floor,
                                                     const unsigned (&candidates)[lightCount], Tally& tally) {
  int shadowed = 0;
#pragma GCC unroll lightCount
  for (int l = 0; l < lightCount; ++l) {
    if (candidates[l] == 0) {
      tally.Add(Event::shadowTest, sphereCount);
      continue;
    }
    const Vector& lamp = scene.lights[l].position;
    const Vector toLight{lamp.x - floor.point.x, lamp.y - floor.point.y, lamp.z - floor.point.z};
    // A floor point lies on no sphere.
    shadowed |= Shadowed<Policy, -1>(scene, shadows, l, floor.point, toLight, floor.lampDistance[l],
                                     candidates[l], {}, tally) << l;
  }
  return shadowed;
}
template <class Policy, class Tally>
[[gnu::always_inline]] inline int ShadowedLamps(const Scene& scene, const SphereShadows& shadows,
                                                const FloorSample& floor,
                                                const unsigned (&candidates)[lightCount], Tally& tally) {
  static_assert(lightCount == 2);
  if ((candidates[0] | candidates[1]) != 0) {
    return ShadowedLampsTried<Policy>(scene, shadows, floor, candidates, tally);
  }
  tally.Add(Event::shadowTest, lightCount * sphereCount);
  return 0;
}

// The floor steps of a primary ray that meets no sphere, one after the
// other: false when it meets no floor; colour -1 and farLight for a far
// floor pixel. The view argument of the light is the offset from the eye.
template <class Policy, class Tally>
bool ShadeFloor(const Scene& scene, const Vector& ray, int& colour, Real& farLight, Tally& tally) {
  Vector offset, point;
  if (!FloorPoint(scene.floorPlane, ray, offset, point)) {
    tally.Add(Event::emptyPixel);
    return false;
  }
  Real light;
  LightIntensity<Policy>(scene, point, offset, scene.floorPlane.normal, light, anySphereShadows, {},
                         tally);
  if (!(point.z < farFloorZ)) {
    tally.Add(Event::farFloorPixel);
    farLight = light;
    colour = -1;
  } else {
    tally.Add(Event::floorPixel);
    colour = FloorColour(point, light);
  }
  return true;
}

// A far floor pixel, whose base shade is a fresh random number: drawn after
// its row, in column order, so any row order gives one sequence.
struct FarFloorPixel {
  int16_t x, line;
  Real light;
};
// Colour of a far floor pixel from base RoundToInteger(Random * 3 + 128).
void PlotFarFloor(const FarFloorPixel& pixel, Random& random, Frame& frame);

}  // namespace orbeline
