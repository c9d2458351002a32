// The work the renderer saves, each saving giving the very values of the
// full steps. The steps that trace rays take such a policy type, with a
// test for each kind of ray, named for it:
//   ArcTangent                     the texture's longitude arc tangent
//   PrimaryMayHit(sphere, ray)     false: the primary ray gives no usable root
//   ShadowMayHit(view, ray, leaving)
//                                  false: the sphere does not block the lamp
//                                  (view: how the lamp sees the sphere;
//                                  ray: its ShadowRay)
//   UsableRoot(b, c)               SphereRoots' result and nearest usable root
//                                  in b, for the search along any ray
//   MirrorMayHit(lanes, origin, direction, dd, from)
//                                  the spheres (bit i: sphere i) that may give
//                                  the mirror ray a usable root; lanes: the
//                                  spheres side by side
//   HighlightMayCount(cosine, s)   false: a lamp's highlight, 0 < s <= 1,
//                                  leaves its sum at the diffuse part
//   RoundToInteger(shade, where)   a pixel's shade to its colour, as
//                                  RoundToInteger does it
//   kernelsInDouble                true: the kernels take the steps in double
//                                  of steps_in_double.h where those
//                                  vouch for the float (optional)
//   firstBlockerDecides            true: a shadow ray's search ends at the
//                                  first sphere that blocks the lamp
//                                  (FirstRootWithin), not at the nearest
// dd: the direction's squared length, in float. leaving: where the ray
// starts on that sphere's surface, null when it starts elsewhere; from:
// where it starts, sphere -1 for elsewhere; each as
//   StartOn(point, sphere, index, start)  sets it for a point of that sphere
#pragma once

#include "arith/numeric.h"
#include "geometry/may_hit.h"
#include "geometry/sphere_roots.h"
#include "scene/scene.h"
#include "texture/sample_texture.h"

namespace orbeline {

// The policies whose kernels take the steps in double where those vouch
// for the float.
template <class Policy>
concept KernelsInDouble = requires { requires Policy::kernelsInDouble; };

// Spheres that a ray certainly misses are not solved for, and the arc
// tangent is taken in double where that rounds to the same float.
struct Shortcuts {
  using ArcTangent = QuickArcTangent;
  // With the software type a working step that a double does not hold
  // exactly costs several times the double steps and their checks; the
  // x87 unit takes it at once.
  static constexpr bool kernelsInDouble = softFlagsInUse;

  // A row's span already leaves out the columns whose primary rays miss a
  // sphere; most rays within it meet the sphere, so a test before the
  // roots would cost more than the roots it saves.
  static bool PrimaryMayHit(const Sphere&, const Vector&) { return true; }
  // Other spheres: a ray whose line passes far from one is left out. For a
  // shadow ray the line from the lamp is enough: with the x87 unit the
  // roots after it cost about what a second test would.
  static bool ShadowMayHit(const LampSphere& view, const ShadowRay& ray, const RayStart* leaving) {
    return leaving ? LeavingRayMayHit(*leaving, ray.toLight, ray.dist) : ShadowLineMayHit(view, ray);
  }
  // The far root only where the near one is not usable.
  static int16_t UsableRoot(Real& b, Real c) { return NearestUsableRoot(b, c); }
  static void StartOn(const Vector& point, const Sphere& s, int index, RayStart& start) {
    StartOnSphere(point, s, index, start);
  }
  // A mirror ray is tested against the three spheres' lines at once; the
  // line through the sphere it leaves always meets it, so that sphere gets
  // the test of rays leaving it instead.
  static unsigned MirrorMayHit(const SphereLanes& lanes, const Vector& origin, const Vector& direction,
                               float dd, const RayStart& from) {
    const unsigned may = MirrorLinesMayHit(origin, direction, dd, lanes);
    if (from.sphere < 0) return may;
    const unsigned own = 1u << from.sphere;
    return LeavingRayMayHit(from, direction, 1) ? may | own : may & ~own;
  }
  // For s <= 1/2 every rounded square and product of s^82 is at most that
  // power of 1/2 (rounding is monotonic and keeps powers of two), so the
  // highlight 127 s^82 is at most 127 2^-82 < 2^-75. With |cosine| >=
  // 2^-16, the diffuse part 125 cosine has a magnitude above 2^-10, whose
  // unit in the last place is at least 2^-73, or 2^-74 just below a power
  // of two: adding less than half of that leaves it as it is (an infinite
  // one too).
  static bool HighlightMayCount(Real cosine, Real s) { return !(s <= 0.5f && fabsf(cosine) >= 0x1p-16f); }
  // A float's conversion to a 32-bit integer rounds in the machine's
  // rounding mode, to the nearest with ties to even as nothing here changes
  // it: the nearest integer as RoundToInteger finds it. Out of the 32-bit
  // range and for a NaN it gives the lowest 32-bit integer, outside int16
  // as those are, so they fail as there.
  // The same sphere, and so the same answer, without the search's best
  // root kept along the way.
  static constexpr bool firstBlockerDecides = true;
  static int16_t RoundToInteger(Real shade, const char* where) {
#if defined(__SSE__)
    const int32_t n = __builtin_ia32_cvtss2si(FloatLanes{float(shade), 0, 0, 0});
    if (n < -32768 || n > 32767) ConversionOverflow(where);
    return int16_t(n);
#else
    return orbeline::RoundToInteger(shade, where);
#endif
  }
};

}  // namespace orbeline
