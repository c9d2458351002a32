// Shading where a ray meets a mirror sphere, shared by the primary rays and
// the mirror bounces: the hit, the light there, the weight of what a mirror
// shows and the texture's scaling.
#pragma once

#include "arith/extended.h"
#include "geometry/may_hit.h"
#include "geometry/vector_ops.h"
#include "render/events.h"
#include "render/lighting.h"
#include "scene/scene.h"
#include "texture/sample_texture.h"
#include "texture/textures.h"

namespace orbeline {

// The share of the light seen in a mirror.
constexpr Real mirrorWeight = 0.4f;
// The texture's blend x value / divisor: the pixel's divisor, and that of
// each mirror bounce.
constexpr int pixelTextureDivisor = 101, bounceTextureDivisor = 80;

struct SurfaceHit {
  Vector point;
  Vector normal;  // (point - centre) / radius, not normalised again
  Vector view;    // unit, from the point back to the ray's origin
  Vector mirror;  // the ray's direction mirrored at the normal
  RayStart start; // the point, as rays leaving it start
};

// The ray from origin along the unit direction meets sphere s at distance
// t; filled in place, as it is for every sphere pixel. Leaves start alone.
template <class Policy>
inline void HitSurface(const Sphere& s, const Vector& origin, const Vector& direction, Real t, SurfaceHit& hit) {
  const Vector back{-t * direction.x, -t * direction.y, -t * direction.z};
  hit.point = {origin.x - back.x, origin.y - back.y, origin.z - back.z};
  hit.view = back;
  if constexpr (KernelsInDouble<Policy>) {
    const auto normal = [&](Real p, Real c, Real& n) {
      if (!in_double::OffsetOver(p, c, s.radius, n)) n = Real((X(p) - c) / s.radius);
    };
    normal(hit.point.x, s.centre.x, hit.normal.x);
    normal(hit.point.y, s.centre.y, hit.normal.y);
    normal(hit.point.z, s.centre.z, hit.normal.z);
    NormalizeBy(hit.view, StoredLength<Policy>(hit.view));
    const Real k = StoredTwiceDot<Policy>(hit.normal, hit.view);
    const auto mirror = [&](Real n, Real v, Real& m) {
      if (!in_double::ProductLess(k, n, v, m)) m = Real(X(k) * n - v);
    };
    mirror(hit.normal.x, hit.view.x, hit.mirror.x);
    mirror(hit.normal.y, hit.view.y, hit.mirror.y);
    mirror(hit.normal.z, hit.view.z, hit.mirror.z);
    return;
  }
  hit.normal = {Real((X(hit.point.x) - s.centre.x) / s.radius),
                Real((X(hit.point.y) - s.centre.y) / s.radius),
                Real((X(hit.point.z) - s.centre.z) / s.radius)};
  Normalize(hit.view);
  const Real k = StoredTwiceDot<Policy>(hit.normal, hit.view);
  hit.mirror = {Real(X(k) * hit.normal.x - hit.view.x), Real(X(k) * hit.normal.y - hit.view.y),
                Real(X(k) * hit.normal.z - hit.view.z)};
}

// The hit of the ray on sphere index and the light there, with the shadow
// candidates of points on that sphere.
template <class Policy, class Tally>
Real ShadeSurface(const Scene& scene, const SphereShadows& shadows, int index, const Vector& origin,
                  const Vector& direction, Real t, SurfaceHit& hit, Tally& tally) {
  HitSurface<Policy>(scene.spheres[index], origin, direction, t, hit);
  Policy::StartOn(hit.point, scene.spheres[index], index, hit.start);
  Real light;
  LightIntensityFrom<Policy>(scene, hit.point, hit.view, hit.normal, light, shadows, hit.start, tally);
  return light;
}

// base plus the mirror's share of what it shows.
template <class Policy>
Real AddMirrored(Real base, Real mirrored) {
  if constexpr (KernelsInDouble<Policy>) {
    Real f;
    if (in_double::ProductPlus(mirrored, mirrorWeight, base, f)) return f;
  }
  return Real(X(mirrored) * mirrorWeight + base);
}

// value scaled by the sphere's texture at the normal; unchanged for an
// untextured sphere.
template <class Policy, class Tally>
Real ScaleByTexture(const Textures& textures, const Sphere& s, const Vector& normal, Real value,
                    int divisor, Tally& tally) {
  if (s.texture < 0) return value;
  tally.Add(Event::textureLookup);
  const EventSpan span(Event::textureLookup);
  if constexpr (KernelsInDouble<Policy>) {
    const TexturePoint point = TexturePointOf<typename Policy::ArcTangent, true>(textures, normal, s);
    Real scaled;
    if (TextureInDouble::Scaled(point.fu, point.a, point.b, value, divisor, scaled)) return scaled;
    return Real(Blend(point) * value / divisor);
  }
  return Real(SampleTexture<typename Policy::ArcTangent>(textures, normal, s) * value / divisor);
}

}  // namespace orbeline
