// Cheap tests, in double or float, that let the renderer skip SphereRoots
// for rays that certainly get "no hit" from it: rays that pass far from a
// sphere, and rays leaving the sphere they start on, whose roots both lie
// at or below the minimum distance 0.1. SphereRoots is handed
// b = 2t and c, each rounded to float; the tests keep margins far beyond
// those roundings and their own. Each is named for the test it makes:
// QuadraticMayHit on the quadratic's terms, LeavingRayMayHit for a ray from
// a point of the sphere, MirrorLineMayHit and ShadowLineMayHit on the line
// of a mirror or shadow ray.
#pragma once

#include <cmath>
#include <cstdint>

#include "scene/scene.h"

namespace orbeline {

// t: the ray direction dotted with (origin - centre); c: the constant of
// the quadratic; magnitude: a bound on |c| and the terms that formed it.
// The margins of 2^-20 of the magnitudes cover the roundings.
inline bool QuadraticMayHit(double t, double c, double magnitude) {
  const double slack = 0x1p-20 * (t * t + magnitude) + 1e-30;
  const double quarterDisc = t * t - c;
  if (quarterDisc < -slack) return false;  // the line misses the sphere
  if (quarterDisc > 0.0025 + slack) {      // it crosses, far from a graze
    const double root = std::sqrt(quarterDisc);
    const double margin = (slack / root) + 0x1p-20 * (std::fabs(t) + root) + 1e-6;
    if (root - t < 0.1 - margin) return false;  // the far root is at most 0.1
  }
  return true;
}

inline double DotD(const Vector& a, const Vector& b) {
  return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

// Where a ray starts on a sphere's surface (sphere -1: elsewhere), as the
// test for rays leaving it needs: w = point - centre as SphereRoots gets
// it, ww and c = ww - rr, near 0 on the surface.
struct RayStart {
  int sphere = -1;  // the rest is set only for a sphere
  double w[3];
  double c, ww;
  double outward;  // the least t / length of a ray heading out
};

// On the surface c is near 0 but not 0: the point's rounding moves it by
// about 2 r 2^-24 |point|. A ray heading out with t = d.w / length >= T,
// |c| <= K and T = 0.0505 + 10.1 K (at least 1.01 sqrt(0.0025 + K) and
// 6 K) is handed b >= 2T and |c| <= K by SphereRoots' callers, to within
// relative 2^-20 and the slack of 2^-40 of the magnitudes ww + rr + 1,
// which cover the roundings of b and c to float and of the exact dot
// products. Then disc >= 4.08 (0.0025 + K) - 4K > 0.01, so it crosses; the
// near root (-b - s) / 2 < 0, and the far one (s - b) / 2 is at most K / b
// <= 1 / 12 plus the roundings of s, 2^-23.4 b, so below 0.1 while b <
// 1.8e5, which ww <= 8e9 ensures: none usable. With that slack, T (1 +
// 2^-20) + 2^-40 (ww + rr + 1) for K = |c| (1 + 2^-20) + 2^-40 (ww + rr + 1)
// and rr <= ww + |c| is at most 0.05050004818 + 10.10001927 |c| + 2.0191e-11
// ww; outward takes each term a little above, far beyond its roundings.
inline void StartOnSphere(const Vector& point, const Sphere& s, int index, RayStart& start) {
  const Vector w{point.x - s.centre.x, point.y - s.centre.y, point.z - s.centre.z};
  start.sphere = index;
  start.w[0] = w.x, start.w[1] = w.y, start.w[2] = w.z;
  const double ww = DotD(w, w);
  start.ww = ww;
  start.c = ww - s.radiusSq;
  start.outward = ww <= 8e9 ? 0.0505001 + 10.10003 * std::fabs(start.c) + 2.1e-11 * ww : INFINITY;
}

// QuadraticMayHit for a ray with direction scaled by 1 / length from start's point on
// that sphere, after the outward test.
inline bool LeavingRayMayHit(const RayStart& start, const double (&direction)[3], double length) {
  const double tl = start.w[0] * direction[0] + start.w[1] * direction[1] + start.w[2] * direction[2];
  if (tl >= length * start.outward) return false;
  // ww + rr + 1, with rr = ww - c
  return QuadraticMayHit(tl / length, start.c, 2 * start.ww - start.c + 1);
}
inline bool LeavingRayMayHit(const RayStart& start, const Vector& direction, double length) {
  const double d[3] = {direction.x, direction.y, direction.z};
  return LeavingRayMayHit(start, d, length);
}

// A shadow ray as the tests of it against each sphere take it: the offset
// toLight = lamp - point and its length dist, widened to double once, and
// the terms of ShadowLineMayHit that only the ray gives: vv = dist^2 and
// the share 2^-16 vv of its margin.
struct ShadowRay {
  double toLight[3];
  double dist, vv, vvMargin;
};
inline ShadowRay ShadowRayOf(const Vector& toLight, Real dist) {
  const double d = dist, vv = d * d;
  return {{toLight.x, toLight.y, toLight.z}, d, vv, 0x1p-16 * vv};
}

// A ray from origin with direction d (length 1, or near it; dd = d.d in
// float) against a sphere its line passes far from, in float. w = origin -
// centre is the very float the exact steps have; with t = d.w, the bar
// R = rr + 2^-18 (rr + 1) (rounded once to float) and the shrink g =
// (1 - 2^-17) - 2^-18 dd, the line is left out when t^2 + R < min(ww, 2^127) g.
// With u = 2^-24 each float step is within u of its exact value (and 2^-150
// beneath the normal range): the float ww is within 3.01 u ww of the exact
// d.d-free sum, so min(ww, 2^127) <= ww (1 + 3.01 u), also when the float ww
// overflows (then ww > 2^127); the float t is within 3.01 u |d| |w|, so t^2
// within 3.03 u (1 + dd) ww of the exact (d.w)^2. The test then gives the
// exact quarter disc Q = (d.w)^2 - ww + rr < -(117 ww + 60 dd ww + 62 rr +
// 63) u, while the rounding of b = 2 d.w and c = ww - rr to float moves Q
// by at most (2.01 dd ww + ww + rr) u: SphereRoots finds disc < 0. A g at or
// below 0 (a long d), an overflow of t^2 or R, or a NaN leaves the sphere in.
constexpr float mirrorMargin = 0x1p-18f, mirrorCap = 0x1p127f;
inline float MirrorBar(Real radiusSq) { return float(radiusSq + double(mirrorMargin) * (radiusSq + 1.0)); }
inline float MirrorShrink(float dd) { return (1 - 2 * mirrorMargin) - mirrorMargin * dd; }
inline bool MirrorLineMayHit(const Vector& origin, const Vector& d, float dd, const Sphere& s) {
  const float wx = float(origin.x) - float(s.centre.x), wy = float(origin.y) - float(s.centre.y),
              wz = float(origin.z) - float(s.centre.z);
  const float dx = float(d.x), dy = float(d.y), dz = float(d.z);
  const float ww = wx * wx + wy * wy + wz * wz, t = dx * wx + dy * wy + dz * wz;
  const float shrink = MirrorShrink(dd);
  return !(t * t + MirrorBar(s.radiusSq) < (ww < mirrorCap ? ww : mirrorCap) * shrink);
}

// The three spheres side by side, one lane each, for the tests of one ray
// against all of them at once: the centres and MirrorBar of the radii
// squared in float. The fourth lane is never reported. The default leaves
// no ray out.
using FloatLanes = float __attribute__((vector_size(16)));
using IntLanes = int32_t __attribute__((vector_size(16)));
struct SphereLanes {
  FloatLanes x{}, y{}, z{}, bar{INFINITY, INFINITY, INFINITY, INFINITY};
};
inline void PutInLanes(const Sphere (&spheres)[sphereCount], SphereLanes& lanes) {
  static_assert(sphereCount <= 4);
  for (int i = 0; i < sphereCount; ++i) {
    lanes.x[i] = float(spheres[i].centre.x), lanes.y[i] = float(spheres[i].centre.y);
    lanes.z[i] = float(spheres[i].centre.z), lanes.bar[i] = MirrorBar(spheres[i].radiusSq);
  }
}

// MirrorLineMayHit against every sphere at once: each lane takes the very
// float steps of that test, so it leaves out the same spheres. Bit i:
// sphere i may be hit.
inline unsigned MirrorLinesMayHit(const Vector& origin, const Vector& d, float dd, const SphereLanes& s) {
  const FloatLanes wx = float(origin.x) - s.x, wy = float(origin.y) - s.y, wz = float(origin.z) - s.z;
  const float dx = float(d.x), dy = float(d.y), dz = float(d.z);
  const FloatLanes ww = wx * wx + wy * wy + wz * wz, t = dx * wx + dy * wy + dz * wz;
  const float shrink = MirrorShrink(dd);
  constexpr FloatLanes cap{mirrorCap, mirrorCap, mirrorCap, mirrorCap};
#if defined(__SSE__)
  const FloatLanes capped = __builtin_ia32_minps(ww, cap);  // ww < cap ? ww : cap
#else
  const FloatLanes capped = ww < cap ? ww : cap;
#endif
  // all ones where the line passes far
  const IntLanes missed = t * t + s.bar < capped * shrink;
  constexpr unsigned everyLane = (1u << sphereCount) - 1;
#if defined(__SSE__)
  // The lanes' sign bits at once.
  return ~unsigned(__builtin_ia32_movmskps(FloatLanes(missed))) & everyLane;
#else
  unsigned may = 0;
  for (int i = 0; i < sphereCount; ++i) may |= unsigned(missed[i] + 1) << i;
  return may & everyLane;
#endif
}

// The margin of the tests of runs of points against a sphere, per unit of
// the lengths involved: far beyond the roundings of the exact steps.
constexpr double runMargin = 0.003;

// How a lamp sees a sphere: a = centre - lamp, aa less and plus the radius
// squared for the shadow rays, the share of ShadowLineMayHit's bar that
// only the sphere gives, aa - rr - 2^-16 (aa + rr) - 1e-30, a lamp
// distance below which a point is nearer the lamp than the sphere ever
// comes (ShadowLineMayHit), and for runs of points |a| and the sphere's
// reach, its radius plus runMargin of |a| and the radius. The default
// leaves no shadow ray out.
struct LampSphere {
  double a[3] = {};
  double aaLess = -INFINITY, aaMore = 0;
  double farBar = -INFINITY;
  double clear = -INFINITY;
  double aa = 0, length = 0, reach = 0;
};
inline LampSphere SeeFromLamp(const Vector& lamp, const Sphere& s) {
  LampSphere view;
  view.a[0] = double(s.centre.x) - lamp.x, view.a[1] = double(s.centre.y) - lamp.y,
  view.a[2] = double(s.centre.z) - lamp.z;
  view.aa = view.a[0] * view.a[0] + view.a[1] * view.a[1] + view.a[2] * view.a[2];
  view.aaLess = view.aa - s.radiusSq, view.aaMore = view.aa + s.radiusSq;
  view.farBar = view.aaLess - 0x1p-16 * view.aaMore - 1e-30;
  view.length = std::sqrt(view.aa);
  view.reach = s.radius + runMargin * (view.length + s.radius);
  const double rho = std::sqrt(double(s.radiusSq));
  view.clear = (view.length - rho - 0x1p-5 * (view.length + rho) - 2) / (1 + 0x1p-5);
  return view;
}

// Each lamp with each sphere, lamp first (lane 3 l + i: lamp l, sphere i),
// four lanes of float at a time, for tests of the same steps on every pair
// at once: the lamps' views of the spheres, a, aa, |a| and reach, each
// rounded to float. Lanes past the last pair are never reported. The
// default is no sphere at all.
constexpr int lampSphereLanes = lightCount * sphereCount, lampSphereQuads = (lampSphereLanes + 3) / 4;
struct LampSphereLanes {
  FloatLanes a[3][lampSphereQuads]{}, aa[lampSphereQuads]{}, length[lampSphereQuads]{},
      reach[lampSphereQuads]{};
};
inline void PutInLanes(const LampSphere (&views)[lightCount][sphereCount], LampSphereLanes& lanes) {
  for (int lane = 0; lane < lampSphereLanes; ++lane) {
    const LampSphere& v = views[lane / sphereCount][lane % sphereCount];
    const int q = lane / 4, k = lane % 4;
    for (int d = 0; d < 3; ++d) lanes.a[d][q][k] = float(v.a[d]);
    lanes.aa[q][k] = float(v.aa), lanes.length[q][k] = float(v.length), lanes.reach[q][k] = float(v.reach);
  }
}

// The shadow ray from a point towards the lamp against a sphere, from the
// distance of the centre to the line through point and lamp: with
// v = point - lamp, that distance squared is aa - (a.v)^2 / vv, and the
// sphere is left out when (aa - rr - m) vv > (a.v)^2, m = 2^-17 (vv + aa +
// rr) covering the rounded offsets and directions the exact test works from.
// v is taken as -toLight and vv as dist^2, each the float the exact test
// has: |v' - v| <= 2^-24 |v| and vv' = vv (1 +- 2^-21), which move (a.v)^2
// by at most 2^-22 aa vv and the left side by 2^-21 aa vv; the margin m' =
// 2^-16 (vv' + aa + rr) exceeds m by at least 2^-17 aa, more than both.
// The bar aa - rr - m' is taken as farBar - 2^-16 vv', the lamp's share
// found once per scene and the ray's once per ray; their few roundings in
// double, within 2^-50 (vv' + aa + rr), leave almost all of that excess.
// The sign of a.v does not matter: only its square is tested.
//
// A line that meets the sphere is left out too when it crosses it well
// inside (quarter disc t^2 - c above 0.0025 by a margin, so no graze) and
// the point is nearer the lamp than the sphere ever comes, dist < clear:
// then both roots lie behind the point or both beyond the lamp. With the
// roundings, with w = point - centre, rho = sqrt(rr) and u = toLight / dist
// (|u| = 1 within 2^-22, its line within 2^-23 dist of the lamp): b and c
// are within 2^-19 |w| and 2^-21 (ww + rr) of 2 u.w and ww - rr, disc
// within 2^-15 (ww + rr) of b^2 - 4c, so the roots within E = (2^-7 +
// 2^-20) (|w| + rho) of the exact ones, and the exact quarter disc of the
// point's line within 2^-14 (ww + aa + vv) of (av^2 - (aa - rr) vv) / vv,
// ww <= 2 (aa + vv): the margin 0.0025 + 2^-12 (vv + aa + rr) keeps disc >
// 0.01. The chord between the exact roots lies in the sphere, at least
// |a| - rho from the lamp, while the line's points at t in [-(1 + E), dist
// + 1 + E] lie within dist (1 + 2^-21) + 1 + E of it; with |w| <= dist +
// |a| and clear = (|a| - rho - 2^-5 (|a| + rho) - 2) / (1 + 2^-5) that is
// less, so the computed roots are both below -1 (none usable) or both
// beyond dist + 1 (no block).
inline bool ShadowLineMayHit(const LampSphere& view, const ShadowRay& ray) {
  const double vv = ray.vv;
  const double av = view.a[0] * ray.toLight[0] + view.a[1] * ray.toLight[1] + view.a[2] * ray.toLight[2];
  if ((view.farBar - ray.vvMargin) * vv > av * av) return false;
  return !(ray.dist < view.clear && av * av > (view.aaLess + 0.0025 + 0x1p-12 * (vv + view.aaMore)) * vv);
}

}  // namespace orbeline
