/*
 * Finds where an eye ray meets the floor and turns the light there into a colour. SampleFloor
 * works out each lamp's term once and combines the terms for all four sets of shadowed lamps, so a
 * later shadow test only has to pick an entry. Near points take a striped base shade and far ones
 * a random base, both scaled by FloorShade.
 */
#include "render/floor.h"

#include "arith/numeric.h"
#include "arith/random.h"
#include "geometry/vector_ops.h"
#include "render/world.h"
#include "screen/frame.h"

namespace orbeline {

namespace {

// A floor base shade 0..255 lit by light.
int FloorShade(int32_t floorBase, Real light) {
  // Base 255 in light 254 gives 64770, too large for int16, and 64770 / 256 = 253.
  return RoundToLong(X(floorBase) * light, renderingWhere) / 256;
}

}  // namespace

bool FloorPoint(const Plane& floor, const Vector& ray, Vector& offset, Vector& hitPoint) {
  const Real d = Real(Dot(floor.normal, ray));
  // A ray parallel to the floor leaves here, before the division could raise a flag.
  if (d == 0) return false;
  const Real t = -floor.eyeTerm / d;
  // The negated form also rejects a NaN.
  if (!(t > 0 && t < 1e9f)) return false;
  offset = {t * ray.x, t * ray.y, t * ray.z};
  hitPoint = {eye.x + offset.x, eye.y + offset.y, eye.z + offset.z};
  return true;
}

// A depth of 300.7 gives 300 & 255 = 44, and -0.5 gives -1 & 255 = 255, so the stripes run on
// through zero.
int FloorColour(const Vector& hitPoint, Real light) {
  // Stripes by depth: floor(z) AND 255 on the 32-bit value.
  return FloorShade(RoundToLong(Floor(hitPoint.z), renderingWhere) & 255, light);
}

// The view argument of the floor's light is the offset from the eye, not a
// unit vector.
void SampleFloor(const Scene& scene, const Vector& ray, FloorSample& floor) {
  Vector offset;
  if (!FloorPoint(scene.floorPlane, ray, offset, floor.point)) {
    // Only kind is set here; the other fields are not to be read.
    floor.kind = FloorSample::noFloor;
    return;
  }
  floor.kind = !(floor.point.z < farFloorZ) ? FloorSample::farFloor : FloorSample::nearFloor;
  Real term[lightCount];
  for (int l = 0; l < lightCount; ++l) {
    Vector toLight;
    LampOffset<Shortcuts>(scene.lights[l], floor.point, toLight, floor.lampDistance[l]);
    term[l] = LampTerm(toLight, floor.lampDistance[l], offset, scene.floorPlane.normal);
  }
  for (int shadowed = 0; shadowed < 4; ++shadowed) {
    Real total = 0;
    for (int l = 0; l < lightCount; ++l) {
      // For shadowed = 2, bit 1 drops lamp 1 and lamp 0 still counts.
      if (!(shadowed >> l & 1)) total = AddLight(total, term[l]);
    }
    floor.light[shadowed] = ClampLight(total);
    floor.colour[shadowed] =
        floor.kind == FloorSample::nearFloor ? uint8_t(FloorColour(floor.point, floor.light[shadowed])) : 0;
  }
}

void PlotFarFloor(const FarFloorPixel& pixel, Random& random, Frame& frame) {
  // Each call draws one random number, so the order of calls fixes the noise.
  const int16_t floorBase = RoundToInteger(X(random()) * 3 + 128, renderingWhere);
  PlotPixel(frame, pixel.x, pixel.line, FloorShade(floorBase, pixel.light));
}

}  // namespace orbeline
