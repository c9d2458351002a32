// The renderer's cheap tests may only leave out a sphere when the exact
// quadratic, as the renderer hands it to SphereRoots, gives no usable root.
// Rays are drawn near the cases where that is closest: leaving a sphere's
// surface almost tangentially, and passing a sphere's silhouette.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geometry/may_hit.h"
#include "geometry/sphere_roots.h"
#include "geometry/vector_ops.h"

namespace orbeline {
namespace {

struct Draw {
  std::mt19937_64 random{12345};
  double Uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  }
  // Log-uniform over [low, high].
  double Scale(double low, double high) { return std::exp(Uniform(std::log(low), std::log(high))); }
  // A random unit vector, in double.
  void Unit(double (&u)[3]) {
    double length;
    do {
      for (double& v : u) v = Uniform(-1, 1);
      length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    } while (length < 0.1 || length > 1);
    for (double& v : u) v /= length;
  }
  Sphere RandomSphere(double maxRadius) {
    Sphere s{};
    s.centre = {Real(Uniform(-1000, 1000)), Real(Uniform(-1000, 1000)), Real(Uniform(-200, 2000))};
    s.radius = Real(Scale(0.05, maxRadius));
    s.radiusSq = Real(X(s.radius) * s.radius);
    return s;
  }
};

// b and c as the renderer's exact steps form them for a ray from point with
// direction d scaled by 1 / length.
bool ExactMayHit(const Vector& point, const Vector& d, Real length, const Sphere& s) {
  const Vector w{point.x - s.centre.x, point.y - s.centre.y, point.z - s.centre.z};
  Real b = Real(2 * Dot(d, w) / length);
  Real c = Real(Dot(w, w) - s.radiusSq);
  return SphereRoots(b, c) != rootsNone;
}

// The sphere blocks the lamp for the renderer's exact steps: a usable root,
// the graze's whatever its sign, not beyond the lamp.
bool ExactBlocks(const Vector& point, const Vector& toLight, Real dist, const Sphere& s) {
  const Vector w{point.x - s.centre.x, point.y - s.centre.y, point.z - s.centre.z};
  Real b = Real(2 * Dot(toLight, w) / dist);
  Real c = Real(Dot(w, w) - s.radiusSq);
  return SphereRoots(b, c) != rootsNone && b <= dist;
}

TEST(CheapTests, RaysLeavingASphereAreLeftOutOnlyWhenTheyHaveNoRoot) {
  Draw draw;
  int leftOut = 0;
  constexpr int rays = 400000;
  for (int k = 0; k < rays; ++k) {
    const Sphere s = draw.RandomSphere(k % 10 == 0 ? 2e5 : 300);
    double n[3], side[3];
    draw.Unit(n);
    draw.Unit(side);
    const Vector point{Real(s.centre.x + X(s.radius) * n[0]), Real(s.centre.y + X(s.radius) * n[1]),
                       Real(s.centre.z + X(s.radius) * n[2])};
    // Heading out at a small angle to the tangent plane, or just inwards.
    const double along = draw.Uniform(-0.02, 0.3);
    Vector d{Real(n[0] * along + side[0]), Real(n[1] * along + side[1]), Real(n[2] * along + side[2])};
    RayStart start;
    StartOnSphere(point, s, 0, start);
    if (k % 2 == 0) {  // a mirror ray: near unit, length 1
      Normalize(d);
      if (!LeavingRayMayHit(start, d, 1)) {
        ++leftOut;
        ASSERT_FALSE(ExactMayHit(point, d, 1, s)) << "mirror ray " << k;
      }
    } else {  // a shadow ray to a lamp along d, toLight and its rounded length
      const double reach = draw.Scale(1, 1e4);
      const Vector toLight{Real(d.x * reach), Real(d.y * reach), Real(d.z * reach)};
      const Real dist = Real(Sqrt(Dot(toLight, toLight)));
      if (!LeavingRayMayHit(start, toLight, dist)) {
        ++leftOut;
        ASSERT_FALSE(ExactMayHit(point, toLight, dist, s)) << "shadow ray " << k;
      }
    }
  }
  EXPECT_GT(leftOut, rays / 2);  // the test is not idle
}

TEST(CheapTests, ShadowRaysPastASphereAreLeftOutOnlyWhenItBlocksNothing) {
  Draw draw;
  int leftOut = 0;
  constexpr int rays = 400000;
  for (int k = 0; k < rays; ++k) {
    const Sphere s = draw.RandomSphere(500);
    const Vector lamp{Real(draw.Uniform(-3000, 3000)), Real(draw.Uniform(-3000, 3000)),
                      Real(draw.Uniform(-3000, 3000))};
    // A line from the lamp passing the centre at about the radius.
    double offset[3];
    draw.Unit(offset);
    const double pass = s.radius * draw.Uniform(0.95, 1.5);
    const double towards[3] = {s.centre.x + offset[0] * pass - lamp.x, s.centre.y + offset[1] * pass - lamp.y,
                               s.centre.z + offset[2] * pass - lamp.z};
    const double beyond = draw.Uniform(-0.5, 3);  // point before, at or beyond the sphere
    const Vector point{Real(lamp.x + towards[0] * (1 + beyond)), Real(lamp.y + towards[1] * (1 + beyond)),
                       Real(lamp.z + towards[2] * (1 + beyond))};
    const Vector toLight{lamp.x - point.x, lamp.y - point.y, lamp.z - point.z};
    const Real dist = Real(Sqrt(Dot(toLight, toLight)));
    if (!(dist > 0)) continue;
    if (!ShadowLineMayHit(SeeFromLamp(lamp, s), ShadowRayOf(toLight, dist))) {
      ++leftOut;
      ASSERT_FALSE(ExactBlocks(point, toLight, dist, s)) << "shadow ray " << k;
    }
  }
  EXPECT_GT(leftOut, rays / 20);
}

// From a point nearer the lamp than a sphere ever comes, its shadow ray
// passes it or crosses it behind the point or beyond the lamp; grazes,
// which block whatever the sign of their root, are drawn too.
TEST(CheapTests, ShadowRaysNearerTheLampThanASphereAreLeftOutOnlyWhenItBlocksNothing) {
  Draw draw;
  int leftOut = 0;
  constexpr int rays = 400000;
  for (int k = 0; k < rays; ++k) {
    const Sphere s = draw.RandomSphere(k % 10 == 0 ? 2e4 : 500);
    const Vector lamp{Real(draw.Uniform(-3000, 3000)), Real(draw.Uniform(-3000, 3000)),
                      Real(draw.Uniform(-3000, 3000))};
    const LampSphere view = SeeFromLamp(lamp, s);
    if (!(view.clear > 0)) continue;
    // From the lamp towards the sphere's silhouette, away from it, or
    // anywhere, out to about the distance below which the test acts.
    double u[3], offset[3];
    draw.Unit(offset);
    const double towards[3] = {s.centre.x + offset[0] * s.radius * draw.Uniform(0, 1.1) - double(lamp.x),
                               s.centre.y + offset[1] * s.radius * draw.Uniform(0, 1.1) - double(lamp.y),
                               s.centre.z + offset[2] * s.radius * draw.Uniform(0, 1.1) - double(lamp.z)};
    const double length = std::sqrt(towards[0] * towards[0] + towards[1] * towards[1] + towards[2] * towards[2]);
    const int way = k % 3;
    if (way == 2) {
      draw.Unit(u);
    } else {
      for (int i = 0; i < 3; ++i) u[i] = (way == 0 ? 1 : -1) * towards[i] / length;
    }
    const double reach = view.clear * (k % 4 == 0 ? draw.Uniform(0.999, 1.001) : draw.Uniform(0, 1.05));
    const Vector point{Real(lamp.x + u[0] * reach), Real(lamp.y + u[1] * reach), Real(lamp.z + u[2] * reach)};
    const Vector toLight{lamp.x - point.x, lamp.y - point.y, lamp.z - point.z};
    const Real dist = Real(Sqrt(Dot(toLight, toLight)));
    if (!(dist > 0)) continue;
    if (!ShadowLineMayHit(view, ShadowRayOf(toLight, dist))) {
      ++leftOut;
      ASSERT_FALSE(ExactBlocks(point, toLight, dist, s)) << "shadow ray " << k;
    }
  }
  EXPECT_GT(leftOut, rays / 4);
}

TEST(CheapTests, MirrorRaysPastASphereAreLeftOutOnlyWhenTheyMissIt) {
  Draw draw;
  int leftOut = 0;
  constexpr int rays = 400000;
  for (int k = 0; k < rays; ++k) {
    Sphere s = draw.RandomSphere(k % 10 == 0 ? 1e5 : 500);
    // A direction near unit length, from a point whose line passes the
    // centre at about the radius, the sphere ahead or behind.
    double d[3], offset[3];
    draw.Unit(d);
    draw.Unit(offset);
    const double across = offset[0] * d[0] + offset[1] * d[1] + offset[2] * d[2];
    for (int i = 0; i < 3; ++i) offset[i] -= across * d[i];
    const double length = std::sqrt(offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2]);
    // Half of them graze it to within the roundings.
    const double near = k % 2 ? draw.Uniform(0.95, 1.5) : 1 + draw.Uniform(-1e-5, 1e-5);
    const double pass = s.radius * near / length, along = draw.Uniform(-3000, 3000);
    const Vector point{Real(s.centre.x + offset[0] * pass - d[0] * along),
                       Real(s.centre.y + offset[1] * pass - d[1] * along),
                       Real(s.centre.z + offset[2] * pass - d[2] * along)};
    const double stretch = draw.Uniform(0.98, 1.02);
    const Vector direction{Real(d[0] * stretch), Real(d[1] * stretch), Real(d[2] * stretch)};
    const float dd = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
    // A quarter of them graze it to within the roundings of the quadratic
    // itself: the radius squared a few steps of float from ww - t^2.
    if (k % 4 == 0) {
      const Vector w{point.x - s.centre.x, point.y - s.centre.y, point.z - s.centre.z};
      const X t = Dot(direction, w);
      Real rr = Real(Dot(w, w) - t * t);
      for (int steps = int(draw.Uniform(-16, 16)); steps != 0; steps -= steps > 0 ? 1 : -1) {
        rr = std::nextafter(rr, steps > 0 ? INFINITY : 0.0f);
      }
      if (!(rr > 0)) continue;
      s.radiusSq = rr;
    }
    if (!MirrorLineMayHit(point, direction, dd, s)) {
      ++leftOut;
      ASSERT_FALSE(ExactMayHit(point, direction, 1, s)) << "mirror ray " << k;
    }
    // The same ray against three spheres at once, this one in a lane of its
    // own: each lane leaves out what the test of that sphere alone does.
    Sphere three[sphereCount] = {draw.RandomSphere(500), draw.RandomSphere(500), draw.RandomSphere(500)};
    three[k % sphereCount] = s;
    SphereLanes lanes;
    PutInLanes(three, lanes);
    const unsigned may = MirrorLinesMayHit(point, direction, dd, lanes);
    ASSERT_EQ(may >> sphereCount, 0u) << "mirror ray " << k;
    for (int i = 0; i < sphereCount; ++i) {
      ASSERT_EQ(bool(may >> i & 1), MirrorLineMayHit(point, direction, dd, three[i])) << "mirror ray " << k;
    }
  }
  EXPECT_GT(leftOut, rays / 20);
}

TEST(CheapTests, SpheresNotPutInLanesLeaveNoMirrorRayOut) {
  const SphereLanes unset;
  for (const Vector& point : {Vector{0, 0, 0}, Vector{1e30f, -1e30f, 5}, Vector{160, 100, -160}}) {
    EXPECT_EQ(MirrorLinesMayHit(point, {0, 0, 1}, 1, unset), (1u << sphereCount) - 1);
  }
}

}  // namespace
}  // namespace orbeline
