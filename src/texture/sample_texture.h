// A texture map wrapped around a sphere: longitude to columns, height to rows.
#pragma once

#include "scene/scene.h"
#include "arith/extended.h"
#include "texture/textures.h"

namespace orbeline {

// Bilinear blend (0..255, unrounded) of the four texels around the point
// with this surface normal.
X SampleTexture(const Textures& textures, const Vector& surfaceNormal, const Sphere& sphere);
// The same value, with the arc tangent usually taken in double.
X SampleTextureFast(const Textures& textures, const Vector& surfaceNormal, const Sphere& sphere);

}  // namespace orbeline
