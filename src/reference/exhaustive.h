// The policy of the plain steps: every sphere is solved for on every ray,
// the arc tangent is taken at working precision throughout, and every
// lamp's highlight is worked out.
#pragma once

#include "arith/numeric.h"
#include "geometry/may_hit.h"
#include "geometry/sphere_roots.h"
#include "scene/scene.h"
#include "texture/sample_texture.h"

namespace orbeline::reference {

struct Exhaustive {
  using ArcTangent = WorkingArcTangent;

  static bool PrimaryMayHit(const Sphere&, const Vector&) { return true; }
  static int16_t UsableRoot(Real& b, Real& c) { return SphereRoots(b, c); }
  static bool ShadowMayHit(const LampSphere&, const ShadowRay&, const RayStart*) {
    return true;
  }
  static unsigned MirrorMayHit(const SphereLanes&, const Vector&, const Vector&, float, const RayStart&) {
    return (1u << sphereCount) - 1;
  }
  static void StartOn(const Vector&, const Sphere&, int, RayStart& start) { start = {}; }
  static bool HighlightMayCount(Real, Real) { return true; }
  static int16_t RoundToInteger(Real shade, const char* where) { return orbeline::RoundToInteger(shade, where); }
  static constexpr bool firstBlockerDecides = false;
};

}  // namespace orbeline::reference
