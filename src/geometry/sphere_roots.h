// Ray-sphere roots of t^2 + b t + c = 0 for a unit ray direction, and the
// search for the nearest sphere along a ray.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "arith/extended.h"
#include "scene/scene.h"

namespace orbeline {

constexpr int16_t rootsNone = 0, rootsGraze = 1, rootsCross = 2;

// The steps every form of the roots takes first: rootsNone for a negative
// disc, rootsGraze with b = -b/2 (any sign) for a disc up to 0.01, else
// rootsCross with s = sqrt(disc), whose roots are (-b -+ s) / 2.
inline int16_t DiscOfRoots(Real& b, Real c, Real& s) {
  const Real disc = Real(X(b) * b - X(4) * c);
  if (disc < 0) return rootsNone;
  if (disc <= 0.01f) {
    b = Real(X(b) * -0.5f);
    return rootsGraze;
  }
  s = sqrtf(disc);  // one operation: rounds as at working precision
  return rootsCross;
}
inline Real NearRoot(Real b, Real s) { return Real((-X(b) - s) * 0.5f); }
inline Real FarRoot(Real b, Real s) { return Real((-X(b) + s) * 0.5f); }

// 0: no usable hit. 1: a graze, b = -b/2 (any sign). 2: b = the nearest
// root above 0.1, c = the far root.
inline int16_t SphereRoots(Real& b, Real& c) {
  Real s;
  if (const int16_t kind = DiscOfRoots(b, c, s); kind != rootsCross) return kind;
  c = FarRoot(b, s);
  b = NearRoot(b, s);
  if (c <= 0.1f && b <= 0.1f) return rootsNone;
  if (b <= 0.1f) b = c;
  return rootsCross;
}

// SphereRoots' result and b, with c left as it came: the far root is
// worked out only where the near one is not usable. Both roots come from the
// same disc and s, so b is the very value SphereRoots gives. The search for
// the nearest sphere needs no more (a policy's UsableRoot).
inline int16_t NearestUsableRoot(Real& b, Real c) {
  Real s;
  if (const int16_t kind = DiscOfRoots(b, c, s); kind != rootsCross) return kind;
  const Real nearRoot = NearRoot(b, s);
  if (!(nearRoot <= 0.1f)) {  // usable, or NaN as SphereRoots leaves it
    b = nearRoot;
    return rootsCross;
  }
  const Real farRoot = FarRoot(b, s);
  if (farRoot <= 0.1f) return rootsNone;
  b = farRoot;
  return rootsCross;
}

// The sphere with the nearest usable root along a ray, -1 for none, each
// root found by Policy::UsableRoot(b, c) (SphereRoots' result and b). Only the
// spheres set in tried (bit i: sphere i) are tried, in index order;
// quadratic(i, b, c) sets sphere i's b and c, or returns false when the
// sphere is known to give no usable root. nearest starts as the bound a
// root must be below and ends as the best root; a root replaces the best
// only when strictly nearer, so ties keep the lower index. The search ends
// at the first best root at or below stopAt (never, by default). It runs
// for every ray, so it is inlined into each caller, with its quadratic, and
// its turns are unrolled: the set bits are tested at fixed places.
template <class Policy, class Quadratic>
[[gnu::always_inline]] inline int NearestRoot(unsigned tried, Quadratic&& quadratic, Real& nearest,
                Real stopAt = std::numeric_limits<float>::quiet_NaN()) {
  int found = -1;
#pragma GCC unroll sphereCount
  for (int i = 0; i < sphereCount; ++i) {
    if (!(tried >> i & 1)) continue;
    Real b, c;
    if (!quadratic(i, b, c)) continue;
    if (Policy::UsableRoot(b, c) != rootsNone && b < nearest) {
      nearest = b;
      found = i;
      if (nearest <= stopAt) break;
    }
  }
  return found;
}

// The first sphere in tried, in index order, with a usable root below
// bound and at or below within, -1 for none; tried and quadratic as for
// NearestRoot. It is the sphere NearestRoot(tried, quadratic, bound,
// within) finds where that ends with a best root at or below within: every
// root kept before it lay above within (a lower one would have ended the
// search), so its root is the nearest yet, and once a best root lies at or
// below within the search ends there. A NaN root or a NaN within meets
// neither. The search for a shadow's blocker needs no more.
template <class Policy, class Quadratic>
[[gnu::always_inline]] inline int FirstRootWithin(unsigned tried, Quadratic&& quadratic, Real bound,
                                                  Real within) {
#pragma GCC unroll sphereCount
  for (int i = 0; i < sphereCount; ++i) {
    if (!(tried >> i & 1)) continue;
    Real b, c;
    if (!quadratic(i, b, c)) continue;
    if (Policy::UsableRoot(b, c) != rootsNone && b < bound && b <= within) return i;
  }
  return -1;
}

}  // namespace orbeline
