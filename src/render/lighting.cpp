#include "render/lighting.h"

#include <algorithm>
#include <cmath>

namespace orbeline {

void LampOffset(const Light& lamp, const Vector& point, Vector& toLight, Real& dist) {
  toLight = {lamp.position.x - point.x, lamp.position.y - point.y,
             lamp.position.z - point.z};
  dist = Real(Sqrt(Dot(toLight, toLight)));
}

Real AddLight(Real total, Real term) { return total + term; }

Real ClampLight(Real total) {
  if (total > 254) total = 254;
  if (total < 0) total = 0;
  return total;
}

ORBELINE_LIGHT_INTENSITIES(, NoEvents)
ORBELINE_LIGHT_INTENSITIES(, RowEvents)

// Lines from a lamp through the points of sphere A lie within angle thetaA
// of the line to A's centre. Sphere B is left out for A when every such
// line passes B farther than ShadowLineMayHit's margin (taken twice): the angle
// between the two centre lines, less thetaA, bounds the angle to B's line.
void FindSphereShadows(const Scene& scene, SphereShadows& shadows) {
  PutInLanes(scene.spheres, shadows.lanes);
  for (int l = 0; l < lightCount; ++l) {
    const Vector& lamp = scene.lights[l].position;
    double axis[sphereCount][3], length[sphereCount];
    for (int i = 0; i < sphereCount; ++i) {
      const LampSphere& view = shadows.fromLamp[l][i] = SeeFromLamp(lamp, scene.spheres[i]);
      length[i] = view.length;
      for (int k = 0; k < 3; ++k) axis[i][k] = view.a[k] / length[i];
    }
    for (int a = 0; a < sphereCount; ++a) {
      unsigned candidates = 1u << a;
      const double radiusA = scene.spheres[a].radius * (1 + 1e-4) + 1e-3;
      for (int b = 0; b < sphereCount; ++b) {
        if (b == a) continue;
        const double radiusB = scene.spheres[b].radius;
        bool apart = length[a] > radiusA && length[b] > radiusB;
        if (apart) {
          const double cosine = std::fabs(axis[a][0] * axis[b][0] + axis[a][1] * axis[b][1] +
                                          axis[a][2] * axis[b][2]);
          const double beta = std::acos(std::min(1.0, cosine)) - std::asin(radiusA / length[a]) - 1e-6;
          const double nearest = length[b] * std::sin(beta);
          const double reach = length[a] + radiusA;
          apart = beta > 0 && nearest > radiusB &&
                  nearest * nearest - radiusB * radiusB >
                      0x1p-16 * (reach * reach + length[b] * length[b] + radiusB * radiusB);
        }
        if (!apart) candidates |= 1u << b;
      }
      shadows.onSphere[a][l] = candidates;
    }
  }
  static_assert(lightCount == 2);
  PutInLanes(shadows.fromLamp, shadows.fromLampLanes);
}

}  // namespace orbeline
