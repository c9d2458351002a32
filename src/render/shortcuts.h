// The work the renderer saves, each saving giving the very values of the
// full steps. The steps that trace rays take such a policy type:
//   ArcTangent                     the texture's longitude arc tangent
//   MayMeetFromEye(sphere, ray)    false: the primary ray gives no usable root
//   MayBlock(point, view, toLight, dist, sphere, leaving)
//                                  false: the sphere does not block the lamp
//                                  (view: how the lamp sees the sphere)
//   MayMeet(origin, direction, sphere, leaving)
//                                  false: the mirror ray gives no usable root
// leaving: where the ray starts on that sphere's surface, null when it
// starts elsewhere, as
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
  static bool MayMeetFromEye(const Sphere&, const Vector&) { return true; }
  static bool MayBlock(const Vector& point, const LampSphere& view, const Vector& toLight, Real dist,
                       const Sphere& s, const RayStart* leaving) {
    if (leaving) return MayLeaveSphere(*leaving, toLight, dist);
    return MayShadow(view, toLight, dist) && MayHitSphere(point, toLight, dist, s);
  }
  static void StartOn(const Vector& point, const Sphere& s, int index, RayStart& start) {
    StartOnSphere(point, s, index, start);
  }
  static bool MayMeet(const Vector& origin, const Vector& direction, const Sphere& s,
                      const RayStart* leaving) {
    return leaving ? MayLeaveSphere(*leaving, direction, 1) : MayHitSphere(origin, direction, 1, s);
  }
};

}  // namespace orbeline
