// The mirror ray from sphere to sphere, up to four bounces.
#pragma once

#include "scene/scene.h"
#include "render/lighting.h"
#include "texture/textures.h"

namespace orbeline {

// Adds 0.4 of the light at each mirrored sphere hit to accumulated; point and
// direction move to each new hit, depth counts the bounces.
void TraceReflection(const Scene& scene, const Textures& textures, Vector& point,
                     Vector& direction, float& accumulated, float& depth);
// The same with spheres that the mirror ray certainly misses skipped.
void TraceReflectionFast(const Scene& scene, const Textures& textures, Vector& point,
                         Vector& direction, float& accumulated, float& depth,
                         const SphereShadows* shadows = nullptr);

}  // namespace orbeline
