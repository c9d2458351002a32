// Shading where a ray meets a mirror sphere, shared by the primary rays and
// the mirror bounces: the hit, the light there, the weight of what a mirror
// shows and the texture's scaling.
#pragma once

#include "arith/extended.h"
#include "geometry/vector_ops.h"
#include "render/lighting.h"
#include "scene/scene.h"
#include "texture/sample_texture.h"
#include "texture/textures.h"

namespace orbeline {

// The share of the light seen in a mirror.
constexpr float mirrorWeight = 0.4f;
// The texture's blend x value / divisor: the pixel's divisor, and that of
// each mirror bounce.
constexpr int pixelTextureDivisor = 101, bounceTextureDivisor = 80;

struct SurfaceHit {
  Vector point;
  Vector normal;  // (point - centre) / radius, not normalised again
  Vector view;    // unit, from the point back to the ray's origin
  Vector mirror;  // the ray's direction mirrored at the normal
};

// The ray from origin along the unit direction meets sphere s at distance t.
inline SurfaceHit HitSurface(const Sphere& s, const Vector& origin, const Vector& direction, float t) {
  const Vector back{-t * direction.x, -t * direction.y, -t * direction.z};
  SurfaceHit hit;
  hit.point = {origin.x - back.x, origin.y - back.y, origin.z - back.z};
  hit.normal = {float((X(hit.point.x) - s.centre.x) / s.radius),
                float((X(hit.point.y) - s.centre.y) / s.radius),
                float((X(hit.point.z) - s.centre.z) / s.radius)};
  hit.view = back;
  Normalize(hit.view);
  const float k = float(2 * Dot(hit.normal, hit.view));
  hit.mirror = {float(X(k) * hit.normal.x - hit.view.x), float(X(k) * hit.normal.y - hit.view.y),
                float(X(k) * hit.normal.z - hit.view.z)};
  return hit;
}

// The hit of the ray on sphere index and the light there, with the shadow
// candidates of points on that sphere.
template <class Policy>
float ShadeSurface(const Scene& scene, const SphereShadows& shadows, int index,
                   const Vector& origin, const Vector& direction, float t, SurfaceHit& hit) {
  hit = HitSurface(scene.spheres[index], origin, direction, t);
  float light;
  LightIntensity<Policy>(scene, hit.point, hit.view, hit.normal, light, shadows.onSphere[index]);
  return light;
}

// base plus the mirror's share of what it shows.
inline float AddMirrored(float base, float mirrored) {
  return float(X(mirrored) * mirrorWeight + base);
}

// value scaled by the sphere's texture at the normal; unchanged for an
// untextured sphere.
template <class Policy>
float ScaleByTexture(const Textures& textures, const Sphere& s, const Vector& normal, float value,
                     int divisor) {
  if (s.texture < 0) return value;
  return float(SampleTexture<typename Policy::ArcTangent>(textures, normal, s) * value / divisor);
}

}  // namespace orbeline
