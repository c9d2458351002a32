// Light at a surface point from both lamps, with sphere shadows.
#pragma once

#include "driver/scene.h"

namespace orbeline {

// One unblocked lamp: diffuse 125 cos plus a highlight 127 s^82, times 0.4.
void LightTerm(const Vector& toLight, const Vector& view, const Vector& normal, float& term);

// Sum over the lamps that no sphere blocks, clamped to 0..254.
void LightIntensity(const Scene& scene, const Vector& point, const Vector& view,
                    const Vector& normal, float& intensity);

}  // namespace orbeline
