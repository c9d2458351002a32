// The mirror ray from sphere to sphere, up to four bounces.
#pragma once

#include "arith/extended.h"
#include "render/lighting.h"
#include "render/shortcuts.h"
#include "render/surface.h"
#include "render/world.h"
#include "scene/scene.h"

namespace orbeline {

// The spheres that may give the mirror ray from point a usable root.
template <class Policy>
[[gnu::always_inline]] inline unsigned MirrorCandidates(const SphereShadows& shadows, const Vector& point,
                                                        const Vector& direction, const RayStart& from) {
  const float dd = float(direction.x) * float(direction.x) + float(direction.y) * float(direction.y) +
                   float(direction.z) * float(direction.z);
  return Policy::MirrorMayHit(shadows.lanes, point, direction, dd, from);
}

// The sphere nearest along the mirror ray among tried, the spheres that
// may give it a usable root, -1 for none; inlined into the bounce loop, as
// NearestRoot is.
template <class Policy, class Tally>
[[gnu::always_inline]] inline int NearestAlongMirror(const Scene& scene, unsigned tried, const Vector& point,
                                                     const Vector& direction, Real& nearestDistance,
                                                     Tally& tally) {
  tally.Add(Event::mirrorRay);
  const EventSpan span(Event::mirrorRay);
  return NearestRoot<Policy>(
      tried,
      [&](int i, Real& b, Real& c) {
        const Sphere& s = scene.spheres[i];
        const Vector w{point.x - s.centre.x, point.y - s.centre.y, point.z - s.centre.z};
        b = StoredTwiceDot<Policy>(direction, w);
        c = StoredSquareLessBy<Policy>(w, s.radiusSq);
        return true;
      },
      nearestDistance);
}

// Adds the mirror's share of the light at each mirrored sphere hit to
// accumulated; point and direction move to each new hit, depth counts the
// bounces. shadows: the shadow candidates of points on each sphere; start:
// where point lies on a sphere, if it does; tried: MirrorCandidates of the
// first mirror ray; the events go to tally.
template <class Policy, class Tally>
void TraceReflection(const World& world, const SphereShadows& shadows, Vector& point,
                     Vector& direction, Real& accumulated, Real& depth, const RayStart& start,
                     unsigned tried, Tally& tally) {
  const Scene& scene = world.scene;
  const RayStart* from = &start;
  SurfaceHit hit;
  // Each bounce is one turn of this loop, as the recursion on the same four
  // arguments would be.
  for (;;) {
    if (accumulated >= 255 || depth > 3) return;
    // After a bounce the mirror ray starts at the hit.
    if (from == &hit.start) tried = MirrorCandidates<Policy>(shadows, point, direction, *from);
    Real nearestDistance = 9999;
    const int nearest = NearestAlongMirror<Policy>(scene, tried, point, direction, nearestDistance, tally);
    if (nearest < 0) return;
    tally.Add(Event::mirrorBounce);
    const EventSpan span(Event::mirrorBounce);
    const Real light =
        ShadeSurface<Policy>(scene, shadows, nearest, point, direction, nearestDistance, hit, tally);
    point = hit.point;
    direction = hit.mirror;
    accumulated = ScaleByTexture<Policy>(world.textures, scene.spheres[nearest], hit.normal,
                                         AddMirrored<Policy>(accumulated, light), bounceTextureDivisor, tally);
    if (accumulated > 255) return;
    depth = Real(X(depth) + 1);
    from = &hit.start;
  }
}

// TraceReflection with no tally.
template <class Policy = Shortcuts>
void TraceReflection(const World& world, const SphereShadows& shadows, Vector& point,
                     Vector& direction, Real& accumulated, Real& depth, const RayStart& start = {}) {
  NoEvents none;
  TraceReflection<Policy>(world, shadows, point, direction, accumulated, depth, start,
                          MirrorCandidates<Policy>(shadows, point, direction, start), none);
}

extern template void TraceReflection<Shortcuts>(const World&, const SphereShadows&, Vector&, Vector&,
                                                Real&, Real&, const RayStart&, unsigned, NoEvents&);
extern template void TraceReflection<Shortcuts>(const World&, const SphereShadows&, Vector&, Vector&,
                                                Real&, Real&, const RayStart&, unsigned, RowEvents&);

}  // namespace orbeline
