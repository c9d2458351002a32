#include "render/reflection.h"

#include "geometry/may_hit.h"
#include "geometry/sphere_roots.h"
#include "geometry/vector_ops.h"
#include "render/lighting.h"
#include "texture/sample_texture.h"

namespace orbeline {

namespace {

template <bool cull>
void Trace(const Scene& scene, const Textures& textures, Vector& point, Vector& direction,
           float& accumulated, float& depth, const SphereShadows* shadows) {
  // Each bounce is one turn of this loop, as the recursion on the same four
  // arguments would be.
  for (;;) {
    if (accumulated >= 255 || depth > 3) return;
    int nearest = -1;
    float nearestDistance = 9999;
    for (int i = 0; i < sphereCount; ++i) {
      const Sphere& s = scene.spheres[i];
      if (cull && !MayHitSphere(point, direction, 1, s)) continue;
      const Vector w{point.x - s.centre.x, point.y - s.centre.y,
                     point.z - s.centre.z};
      float b = float(2 * Dot(direction, w));
      float c = float(Dot(w, w) - s.radiusSq);
      if (SphereRoots(b, c) != rootsNone && b < nearestDistance) {
        nearestDistance = b;
        nearest = i;
      }
    }
    if (nearest < 0) return;
    const Sphere& hit = scene.spheres[nearest];
    const Vector back{-nearestDistance * direction.x,
                      -nearestDistance * direction.y,
                      -nearestDistance * direction.z};
    point = {point.x - back.x, point.y - back.y, point.z - back.z};
    const Vector normal{float((X(point.x) - hit.centre.x) / hit.radius),
                        float((X(point.y) - hit.centre.y) / hit.radius),
                        float((X(point.z) - hit.centre.z) / hit.radius)};
    Vector view = back;
    Normalize(view);
    const float k = float(2 * Dot(normal, view));
    direction = {float(X(k) * normal.x - view.x), float(X(k) * normal.y - view.y),
                 float(X(k) * normal.z - view.z)};
    float light;
    if (cull) {
      LightIntensityFast(scene, point, view, normal, light,
                         shadows ? shadows->onSphere[nearest] : nullptr);
    } else {
      LightIntensity(scene, point, view, normal, light);
    }
    accumulated = float(X(accumulated) + X(light) * 0.4f);
    if (hit.texture >= 0) {
      const X blend = cull ? SampleTextureFast(textures, normal, hit) : SampleTexture(textures, normal, hit);
      accumulated = float(blend * accumulated / 80);
    }
    if (accumulated > 255) return;
    depth = float(X(depth) + 1);
  }
}

}  // namespace

void TraceReflection(const Scene& scene, const Textures& textures, Vector& point,
                     Vector& direction, float& accumulated, float& depth) {
  Trace<false>(scene, textures, point, direction, accumulated, depth, nullptr);
}

void TraceReflectionFast(const Scene& scene, const Textures& textures, Vector& point,
                         Vector& direction, float& accumulated, float& depth,
                         const SphereShadows* shadows) {
  Trace<true>(scene, textures, point, direction, accumulated, depth, shadows);
}

}  // namespace orbeline
