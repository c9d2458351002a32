#include "render/render_frame.h"

#include "geometry/sphere_roots.h"
#include "geometry/vector_ops.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "render/lighting.h"
#include "render/reflection.h"
#include "texture/sample_texture.h"

namespace orbeline {

namespace {
constexpr float eyeDepth = 0 - eye.z;  // from the eye to the image plane
constexpr float farFloorZ = 32766;
}  // namespace

void ComputeFrameSpans(const World& world, FrameSpans& spans) {
  RowSpan current[sphereCount] = {};
  const Vector rowDirection{1, 0, 0};
  for (int r = firstImageRow; r <= lastImageRow; ++r) {
    const Vector rowOrigin{0, float(r), 0};
    const Vector rowNormal = world.tables.rowNormals[r];
    const float rowOffset = world.tables.rowOffsets[r];
    for (int i = 0; i < sphereCount; ++i) {
      if (current[i].state != spanPassed) {
        ComputeRowSpan(world.scene.spheres[i], rowNormal, rowOffset, rowOrigin, rowDirection,
                       current[i]);
      }
      spans.rows[r - firstImageRow][i] = current[i];
    }
  }
}

bool ShadePixel(const World& world, const RowSpan (&spans)[sphereCount], int x, int r,
                float rowSquareSum, int& colour, float& farLight) {
  const Scene& scene = world.scene;
  // Primary ray through (x, r, 0): (dx, dy, dz) / sqrt(dx^2 + dy^2 + dz^2).
  const float dx = float(x - X(eye.x)), dy = float(r - X(eye.y));
  const int16_t k = RoundToInteger(dx, "RenderFrame");
  const float invLen = float(1 / Sqrt(world.tables.squareTable(k) + X(rowSquareSum)));
  const Vector ray{float(X(dx) * invLen), float(X(dy) * invLen), float(X(eyeDepth) * invLen)};

  int nearestSphere = -1;
  float nearestDistance = 1e9f;
  for (int i = 0; i < sphereCount; ++i) {
    if (!spans[i].Holds(x)) continue;
    float b = float(2 * Dot(scene.spheres[i].toEye, ray));
    float c = scene.spheres[i].eyeTerm;
    if (SphereRoots(b, c) != rootsNone && b < nearestDistance) {
      nearestDistance = b;
      nearestSphere = i;
    }
  }

  if (nearestSphere < 0) {
    const Plane& floor = scene.floorPlane;
    float floorDistance = 1e9f;
    const float d = float(Dot(floor.normal, ray));
    if (d == 0) return false;
    const float t = float(-X(floor.eyeTerm) / d);
    if (!(t > 0 && t < floorDistance)) return false;
    floorDistance = t;
    const Vector offset{float(X(floorDistance) * ray.x), float(X(floorDistance) * ray.y),
                        float(X(floorDistance) * ray.z)};
    const Vector hitPoint{float(X(eye.x) + offset.x), float(X(eye.y) + offset.y),
                          float(X(eye.z) + offset.z)};
    float light;
    LightIntensity(scene, hitPoint, offset, floor.normal, light);
    if (!(hitPoint.z < farFloorZ)) {
      farLight = light;
      colour = -1;
      return true;
    }
    // Stripes by depth: floor(z) AND 255 on the 32-bit value.
    const int32_t floorBase = RoundToLong(Floor(hitPoint.z), "RenderFrame") & 255;
    colour = RoundToLong(X(floorBase) * light, "RenderFrame") / 256;
    return true;
  }

  const Sphere& s = scene.spheres[nearestSphere];
  const float t = nearestDistance;
  const Vector back{float(-X(t) * ray.x), float(-X(t) * ray.y), float(-X(t) * ray.z)};
  Vector hitPoint{float(X(eye.x) - back.x), float(X(eye.y) - back.y), float(X(eye.z) - back.z)};
  const Vector surfaceNormal{float((X(hitPoint.x) - s.centre.x) / s.radius),
                             float((X(hitPoint.y) - s.centre.y) / s.radius),
                             float((X(hitPoint.z) - s.centre.z) / s.radius)};
  Vector viewVector = back;
  Normalize(viewVector);
  const float kk = float(2 * Dot(surfaceNormal, viewVector));
  Vector mirrorDirection{float(X(kk) * surfaceNormal.x - viewVector.x),
                         float(X(kk) * surfaceNormal.y - viewVector.y),
                         float(X(kk) * surfaceNormal.z - viewVector.z)};
  float light;
  LightIntensity(scene, hitPoint, viewVector, surfaceNormal, light);
  float reflectedLight = 0;
  if (light < 255) {
    float bounceDepth = 0;
    TraceReflection(scene, world.textures, hitPoint, mirrorDirection, reflectedLight, bounceDepth);
  }
  float pixelShade = float(X(reflectedLight) * 0.4f + light);
  if (pixelShade > 255) pixelShade = 255;
  if (s.texture >= 0) {
    pixelShade = float(SampleTexture(world.textures, surfaceNormal, s) * pixelShade / 101);
    if (pixelShade > 255) pixelShade = 255;
  }
  colour = RoundToInteger(pixelShade, "RenderFrame");
  return true;
}

void RenderRow(const World& world, const RowSpan (&spans)[sphereCount], int r, Frame& frame,
               std::vector<FarFloorPixel>& far) {
  const float dy = float(r - X(eye.y));
  const float rowSquareSum = float(X(dy) * dy + X(eyeDepth) * eyeDepth);
  const int line = 199 - r;
  for (int x = 0; x < screenWidth; ++x) {
    int colour;
    float farLight;
    if (!ShadePixel(world, spans, x, r, rowSquareSum, colour, farLight)) continue;
    if (colour < 0) {
      far.push_back({int16_t(x), int16_t(line), farLight});
    } else {
      PlotPixel(frame, x, line, colour);
    }
  }
}

void PlotFarFloor(const FarFloorPixel& pixel, Random& random, Frame& frame) {
  const int16_t floorBase = RoundToInteger(X(random()) * 3 + 128, "RenderFrame");
  PlotPixel(frame, pixel.x, pixel.line, RoundToLong(X(floorBase) * pixel.light, "RenderFrame") / 256);
}

}  // namespace orbeline
