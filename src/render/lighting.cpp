#include "render/lighting.h"

#include "geometry/may_hit.h"
#include "geometry/sphere_roots.h"
#include "geometry/vector_ops.h"

namespace orbeline {

namespace {
// s^82 by squaring at working precision: s^64 s^16 s^2.
X Power82(X s) {
  const X s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16;
  return s32 * s32 * s16 * s2;
}

}  // namespace

void LightTerm(const Vector& toLight, const Vector& view, const Vector& normal, float& term) {
  const float cosine = float(Dot(normal, toLight));
  const float k = float(X(2) * cosine);
  const Vector mirrored{float(X(k) * normal.x - toLight.x), float(X(k) * normal.y - toLight.y),
                        float(X(k) * normal.z - toLight.z)};
  const float s = float(Dot(view, mirrored));
  if (s <= 0) {
    term = float(X(cosine) * 125 * 0.4f);
  } else if (s > 1) {
    term = float((X(cosine) * 125 + 127) * 0.4f);
  } else {
    term = float((Power82(s) * 127 + X(cosine) * 125) * 0.4f);
  }
}

// The first sphere (in index order) whose usable distance is not beyond the
// lamp blocks it; nearer candidates lower the bar for later ones.
template <bool cull>
bool Shadowed(const Scene& scene, const Light& lamp, const Vector& point, const Vector& toLight,
              float dist, unsigned candidates) {
  float blocker = 9.9e9f;
  for (int i = 0; i < sphereCount; ++i) {
    const Sphere& s = scene.spheres[i];
    if (!(candidates >> i & 1)) continue;
    if (cull && (!MayShadow(point, lamp.position, s) || !MayHitSphere(point, toLight, dist, s))) continue;
    const Vector w{point.x - s.centre.x, point.y - s.centre.y,
                   point.z - s.centre.z};
    float b = float(2 * Dot(toLight, w) / dist);
    float c = float(Dot(w, w) - s.radiusSq);
    if (SphereRoots(b, c) != rootsNone && b < blocker) {
      blocker = b;
      if (dist >= blocker) return true;
    }
  }
  return false;
}
template bool Shadowed<false>(const Scene&, const Light&, const Vector&, const Vector&, float, unsigned);
template bool Shadowed<true>(const Scene&, const Light&, const Vector&, const Vector&, float, unsigned);

void LampOffset(const Light& lamp, const Vector& point, Vector& toLight, float& dist) {
  toLight = {lamp.position.x - point.x, lamp.position.y - point.y,
             lamp.position.z - point.z};
  dist = float(Sqrt(Dot(toLight, toLight)));
}

float LampTerm(Vector toLight, float dist, const Vector& view, const Vector& normal) {
  toLight = {toLight.x / dist, toLight.y / dist, toLight.z / dist};
  float term;
  LightTerm(toLight, view, normal, term);
  return term;
}

float AddLight(float total, float term) { return total + term; }

float ClampLight(float total) {
  if (total > 254) total = 254;
  if (total < 0) total = 0;
  return total;
}

namespace {
template <bool cull>
void Intensity(const Scene& scene, const Vector& point, const Vector& view, const Vector& normal,
               float& intensity) {
  float total = 0;
  for (const Light& lamp : scene.lights) {
    Vector toLight;
    float dist;
    LampOffset(lamp, point, toLight, dist);
    if (!Shadowed<cull>(scene, lamp, point, toLight, dist)) {
      total = AddLight(total, LampTerm(toLight, dist, view, normal));
    }
  }
  intensity = ClampLight(total);
}
}  // namespace

void LightIntensity(const Scene& scene, const Vector& point, const Vector& view,
                    const Vector& normal, float& intensity) {
  Intensity<false>(scene, point, view, normal, intensity);
}

void LightIntensityFast(const Scene& scene, const Vector& point, const Vector& view,
                        const Vector& normal, float& intensity) {
  Intensity<true>(scene, point, view, normal, intensity);
}

}  // namespace orbeline
