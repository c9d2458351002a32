// Light at a surface point from both lamps, with sphere shadows.
#pragma once

#include "scene/scene.h"

namespace orbeline {

// One unblocked lamp: diffuse 125 cos plus a highlight 127 s^82, times 0.4.
void LightTerm(const Vector& toLight, const Vector& view, const Vector& normal, float& term);

// Sum over the lamps that no sphere blocks, clamped to 0..254.
void LightIntensity(const Scene& scene, const Vector& point, const Vector& view,
                    const Vector& normal, float& intensity);

// True when some sphere blocks the path from point to the lamp, whose
// offset toLight = lamp - point has the length dist. Only the spheres whose
// bit is set in candidates are tried: the others must be known to give no
// hit. With cull, spheres that certainly give no hit are skipped too.
template <bool cull>
bool Shadowed(const Scene& scene, const Light& lamp, const Vector& point, const Vector& toLight,
              float dist, unsigned candidates = 7);

// The steps of LightIntensity, for callers that keep some of them:
// toLight = lamp - point and its length; the lamp's term; the running sum
// and its final clamp to 0..254.
void LampOffset(const Light& lamp, const Vector& point, Vector& toLight, float& dist);
float LampTerm(Vector toLight, float dist, const Vector& view, const Vector& normal);
float AddLight(float total, float term);
float ClampLight(float total);

// LightIntensity with the shadow tests culled: the same values, faster.
// candidates, per lamp, may leave out spheres known not to shadow point.
void LightIntensityFast(const Scene& scene, const Vector& point, const Vector& view,
                        const Vector& normal, float& intensity,
                        const unsigned* candidates = nullptr);

// For points on each sphere, per lamp, the spheres that may shadow them
// (the sphere itself always among them), found once per scene.
struct SphereShadows {
  unsigned onSphere[sphereCount][lightCount];
};
void FindSphereShadows(const Scene& scene, SphereShadows& shadows);

}  // namespace orbeline
