// Light at a surface point from both lamps, with sphere shadows.
#pragma once

#include "geometry/may_hit.h"
#include "geometry/sphere_roots.h"
#include "geometry/vector_ops.h"
#include "render/events.h"
#include "render/shortcuts.h"
#include "render/steps_in_double.h"
#include "scene/scene.h"

namespace orbeline {

// Sets of spheres, bit i for sphere i.
constexpr unsigned everySphere = (1u << sphereCount) - 1;
// Per lamp, the spheres that may block it, for any point.
constexpr unsigned anyBlocker[lightCount] = {everySphere, everySphere};

// One unblocked lamp: diffuse 125 cos plus a highlight 127 s^82, times 0.4.
// LampLight is the sum before the weight, at working precision, for the
// cosine and s, the cosine of the mirrored lamp direction with the view.
constexpr int diffuseFactor = 125, highlightFactor = 127;
constexpr Real lampWeight = 0.4f;
template <class Policy = Shortcuts>
X LampLight(Real cosine, Real s) {
  // The highlight s^82 counts 1 above s = 1 and nothing at or below s = 0.
  const X diffuse = X(cosine) * diffuseFactor;
  if (s <= 0) return diffuse;
  if (s > 1) return diffuse + highlightFactor;
  if (!Policy::HighlightMayCount(cosine, s)) return diffuse;
  return PowerBySquaring<82>(s) * highlightFactor + diffuse;
}
template <class Policy = Shortcuts>
void LightTerm(const Vector& toLight, const Vector& view, const Vector& normal, Real& term) {
  const Real cosine = StoredDot<Policy>(normal, toLight);
  const Real k = Real(X(2) * cosine);
  const Vector mirrored{Real(X(k) * normal.x - toLight.x), Real(X(k) * normal.y - toLight.y),
                        Real(X(k) * normal.z - toLight.z)};
  const Real s = StoredDot<Policy>(view, mirrored);
  if constexpr (KernelsInDouble<Policy>) {
    if (Policy::HighlightMayCount(cosine, s) &&
        in_double::LampHighlight(cosine, s, diffuseFactor, highlightFactor, lampWeight, term)) {
      return;
    }
  }
  term = Real(LampLight<Policy>(cosine, s) * lampWeight);
}

// The steps of LightIntensity, for callers that keep some of them:
// toLight = lamp - point and its length dist; the lamp's term; the running
// sum and its final clamp to 0..254.
void LampOffset(const Light& lamp, const Vector& point, Vector& toLight, Real& dist);
template <class Policy>
void LampOffset(const Light& lamp, const Vector& point, Vector& toLight, Real& dist) {
  if constexpr (KernelsInDouble<Policy>) {
    toLight = {lamp.position.x - point.x, lamp.position.y - point.y, lamp.position.z - point.z};
    dist = StoredLength<Policy>(toLight);
  } else {
    LampOffset(lamp, point, toLight, dist);
  }
}
template <class Policy = Shortcuts>
Real LampTerm(Vector toLight, Real dist, const Vector& view, const Vector& normal) {
  const EventSpan span(Event::litLamp);
  toLight = {toLight.x / dist, toLight.y / dist, toLight.z / dist};
  Real term;
  LightTerm<Policy>(toLight, view, normal, term);
  return term;
}
Real AddLight(Real total, Real term);
Real ClampLight(Real total);

// For points on each sphere, per lamp, the spheres that may shadow them
// (the sphere itself always among them), how each lamp sees each sphere,
// and the spheres side by side for the tests of mirror rays, found once
// per scene.
struct SphereShadows {
  unsigned onSphere[sphereCount][lightCount];
  LampSphere fromLamp[lightCount][sphereCount];
  LampSphereLanes fromLampLanes;  // fromLamp side by side
  SphereLanes lanes;
};
void FindSphereShadows(const Scene& scene, SphereShadows& shadows);
// Every sphere a candidate on every sphere, no ray left out: right for any
// scene.
constexpr SphereShadows anySphereShadows = [] {
  SphereShadows shadows{};
  for (auto& sphere : shadows.onSphere) {
    for (unsigned& candidates : sphere) candidates = everySphere;
  }
  return shadows;
}();

// True when some sphere blocks the path from point to lamp l, whose offset
// toLight = lamp - point has the length dist: the first sphere (in index
// order) whose usable distance is not beyond the lamp. Only the spheres in
// candidates are tried; the others must be known to give no hit. shadows:
// found for the scene; from: where point lies on a sphere's surface, if it
// does. The shadow tests of the plain steps go to tally. It runs for every
// shadow ray, so it is inlined into each caller.
//
// own: from.sphere where the caller knows it (a point on that sphere, -1
// for a point on none), or startAnywhere to take it from from: with it
// known, the tests of each sphere need not ask which one the ray leaves.
constexpr int startAnywhere = -2;
template <class Policy, int own = startAnywhere, class Tally>
[[gnu::always_inline]] inline bool Shadowed(const Scene& scene, const SphereShadows& shadows, int l,
                                            const Vector& point, const Vector& toLight, Real dist,
                                            unsigned candidates, const RayStart& from, Tally& tally) {
  const EventSpan span(Event::shadowTest);
  Real blocker = 9.9e9f;  // a root must lie below it
  const ShadowRay ray = ShadowRayOf(toLight, dist);
  const int leaving = own == startAnywhere ? from.sphere : own;
  const auto quadratic = [&](int i, Real& b, Real& c) {
    const Sphere& s = scene.spheres[i];
    if (!Policy::ShadowMayHit(shadows.fromLamp[l][i], ray, i == leaving ? &from : nullptr)) {
      return false;
    }
    const Vector w{point.x - s.centre.x, point.y - s.centre.y, point.z - s.centre.z};
    b = StoredTwiceDotOver<Policy>(toLight, w, dist);
    c = StoredSquareLessBy<Policy>(w, s.radiusSq);
    return true;
  };
  // A nearer blocker lowers the bar for later ones; the first within the
  // lamp's distance ends the search. The plain steps try every sphere up to
  // that one, or all of them; the first within the distance is the same
  // sphere, and the policy may take it so.
  int found;
  bool shadowed;
  if constexpr (Policy::firstBlockerDecides) {
    found = FirstRootWithin<Policy>(candidates, quadratic, blocker, dist);
    shadowed = found >= 0;
  } else {
    found = NearestRoot<Policy>(candidates, quadratic, blocker, dist);
    shadowed = found >= 0 && dist >= blocker;
  }
  tally.Add(Event::shadowTest, uint32_t(shadowed ? found + 1 : sphereCount));
  return shadowed;
}

// Sum over the lamps that no sphere blocks, clamped to 0..254; shadows
// and from as for Shadowed. A point on a sphere tries the spheres that may
// shadow that sphere's points. Flattened: the lamps' terms are inlined into
// it, saving a call for each lamp of each point, and its turn for each lamp
// is unrolled. own as for Shadowed: from.sphere, or startAnywhere.
template <class Policy, class Tally, int own = startAnywhere>
[[gnu::flatten]] void LightIntensity(const Scene& scene, const Vector& point, const Vector& view,
                                     const Vector& normal, Real& intensity, const SphereShadows& shadows,
                                     const RayStart& from, Tally& tally) {
  static_assert(own == startAnywhere || (own >= -1 && own < sphereCount));
  const unsigned(&candidates)[lightCount] = own >= 0          ? shadows.onSphere[own]
                                            : from.sphere >= 0 ? shadows.onSphere[from.sphere]
                                                               : anyBlocker;
  // A sphere left out of the candidates is one known to give no hit, so
  // trying it as well gives the same answer: the sphere the point lies on
  // (a candidate for it in any case) is tried without a look at its bit.
  constexpr unsigned alwaysTried = own >= 0 ? 1u << own : 0;
  Real total = 0;
  Vector toLights[lightCount];
  Real dists[lightCount];
  // Both offsets first: the lengths' square roots and the first lamp's
  // tests and term then run beside each other, not one after another.
#pragma GCC unroll lightCount
  for (int l = 0; l < lightCount; ++l) {
    LampOffset<Policy>(scene.lights[l], point, toLights[l], dists[l]);
    // The shadow tests and the lamp's term take the offset from memory: the
    // widened copies that gave its length would otherwise be held on the
    // x87 register stack through the tests.
    ReloadLater(toLights[l].x), ReloadLater(toLights[l].y), ReloadLater(toLights[l].z);
  }
#pragma GCC unroll lightCount
  for (int l = 0; l < lightCount; ++l) {
    const Vector& toLight = toLights[l];
    const Real dist = dists[l];
    if (!Shadowed<Policy, own>(scene, shadows, l, point, toLight, dist, candidates[l] | alwaysTried, from,
                               tally)) {
      tally.Add(Event::litLamp);
      total = AddLight(total, LampTerm<Policy>(toLight, dist, view, normal));
    }
  }
  intensity = ClampLight(total);
}

// LightIntensity with no tally.
template <class Policy = Shortcuts>
void LightIntensity(const Scene& scene, const Vector& point, const Vector& view,
                    const Vector& normal, Real& intensity,
                    const SphereShadows& shadows = anySphereShadows, const RayStart& from = {}) {
  NoEvents none;
  LightIntensity<Policy>(scene, point, view, normal, intensity, shadows, from, none);
}

// LightIntensity with the tests of each shadow ray made for the sphere the
// point lies on, from.sphere.
template <class Policy, class Tally>
void LightIntensityFrom(const Scene& scene, const Vector& point, const Vector& view, const Vector& normal,
                        Real& intensity, const SphereShadows& shadows, const RayStart& from, Tally& tally) {
  static_assert(sphereCount == 3);
  switch (from.sphere) {
    case 0: return LightIntensity<Policy, Tally, 0>(scene, point, view, normal, intensity, shadows, from, tally);
    case 1: return LightIntensity<Policy, Tally, 1>(scene, point, view, normal, intensity, shadows, from, tally);
    case 2: return LightIntensity<Policy, Tally, 2>(scene, point, view, normal, intensity, shadows, from, tally);
    default: return LightIntensity<Policy>(scene, point, view, normal, intensity, shadows, from, tally);
  }
}

#define ORBELINE_LIGHT_INTENSITY(prefix, Tally, own)                                           \
  prefix template void LightIntensity<Shortcuts, Tally, own>(const Scene&, const Vector&,      \
                                                             const Vector&, const Vector&,     \
                                                             Real&, const SphereShadows&,      \
                                                             const RayStart&, Tally&);
#define ORBELINE_LIGHT_INTENSITIES(prefix, Tally)  \
  ORBELINE_LIGHT_INTENSITY(prefix, Tally, startAnywhere) \
  ORBELINE_LIGHT_INTENSITY(prefix, Tally, 0)             \
  ORBELINE_LIGHT_INTENSITY(prefix, Tally, 1)             \
  ORBELINE_LIGHT_INTENSITY(prefix, Tally, 2)
ORBELINE_LIGHT_INTENSITIES(extern, NoEvents)
ORBELINE_LIGHT_INTENSITIES(extern, RowEvents)

}  // namespace orbeline
