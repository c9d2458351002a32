// The work the renderer saves, each saving giving the very values of the
// full steps. The steps that trace rays take such a policy type, with a
// test for each kind of ray, named for it:
//   ArcTangent                     the texture's longitude arc tangent
//   PrimaryMayHit(sphere, ray)     false: the primary ray gives no usable root
//   ShadowMayHit(view, toLight, dist, leaving)
//                                  false: the sphere does not block the lamp
//                                  (view: how the lamp sees the sphere)
//   MirrorMayHit(origin, direction, dd, sphere, leaving)
//                                  false: the mirror ray gives no usable root
// dd: the direction's squared length, in float. leaving: where the ray
// starts on that sphere's surface, null when it starts elsewhere, as
//   StartOn(point, sphere, index, start)  sets it for a point of that sphere
#pragma once

#include "geometry/may_hit.h"
#include "scene/scene.h"
#include "texture/sample_texture.h"

namespace orbeline {

// Spheres that a ray certainly misses are not solved for, and the arc
// tangent is taken in double where that rounds to the same float.
struct Shortcuts {
  using ArcTangent = QuickArcTangent;

  // A row's span already leaves out the columns whose primary rays miss a
  // sphere; most rays within it meet the sphere, so a test before the
  // roots would cost more than the roots it saves.
  static bool PrimaryMayHit(const Sphere&, const Vector&) { return true; }
  // Other spheres: a ray whose line passes far from one is left out. For a
  // shadow ray the line from the lamp is enough: with the x87 unit the
  // roots after it cost about what a second test would.
  static bool ShadowMayHit(const LampSphere& view, const Vector& toLight, Real dist,
                           const RayStart* leaving) {
    return leaving ? LeavingRayMayHit(*leaving, toLight, dist) : ShadowLineMayHit(view, toLight, dist);
  }
  static void StartOn(const Vector& point, const Sphere& s, int index, RayStart& start) {
    StartOnSphere(point, s, index, start);
  }
  static bool MirrorMayHit(const Vector& origin, const Vector& direction, float dd, const Sphere& s,
                           const RayStart* leaving) {
    return leaving ? LeavingRayMayHit(*leaving, direction, 1) : MirrorLineMayHit(origin, direction, dd, s);
  }
};

}  // namespace orbeline
