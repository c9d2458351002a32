#include "render/lighting.h"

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

void LightIntensity(const Scene& scene, const Vector& point, const Vector& view,
                    const Vector& normal, float& intensity) {
  float total = 0;
  for (const Light& lamp : scene.lights) {
    bool shadowed = false;
    Vector toLight{float(X(lamp.position.x) - point.x), float(X(lamp.position.y) - point.y),
                   float(X(lamp.position.z) - point.z)};
    const float dist = float(Sqrt(Dot(toLight, toLight)));
    float blocker = 9.9e9f;
    for (const Sphere& s : scene.spheres) {
      const Vector w{float(X(point.x) - s.centre.x), float(X(point.y) - s.centre.y),
                     float(X(point.z) - s.centre.z)};
      float b = float(2 * Dot(toLight, w) / dist);
      float c = float(Dot(w, w) - s.radiusSq);
      if (SphereRoots(b, c) != rootsNone && b < blocker) {
        blocker = b;
        if (dist >= blocker) {
          shadowed = true;
          break;
        }
      }
    }
    if (!shadowed) {
      toLight = {float(X(toLight.x) / dist), float(X(toLight.y) / dist), float(X(toLight.z) / dist)};
      float term;
      LightTerm(toLight, view, normal, term);
      total = float(X(total) + term);
    }
  }
  if (total > 254) total = 254;
  if (total < 0) total = 0;
  intensity = total;
}

}  // namespace orbeline
