/*
 * Turns camera rays into pixels of the frame, row by row, from the spheres and the floor.
 * RenderRow works out every pixel through ShadePixel, while RenderRowFast reads rays and floor
 * light from a PixelCache and narrows the sphere and shadow tests with bounds. Both need the row's
 * sphere spans first, either from ComputeFrameSpans or from FindPassedRows followed by RowSpans,
 * and the fast path also needs PreparePixelCache to have run. Far floor pixels are only collected
 * in a list, since PlotFarFloor takes their colour from a random draw.
 */
#include "render/render_frame.h"

#include <algorithm>
#include <cmath>

#include "geometry/may_hit.h"
#include "geometry/sphere_roots.h"
#include "geometry/vector_ops.h"
#include "arith/numeric.h"
#include "arith/random.h"
#include "render/lighting.h"
#include "render/reflection.h"
#include "texture/sample_texture.h"

namespace orbeline {

namespace {
constexpr float eyeDepth = 0 - eye.z;  // from the eye to the image plane
// From this depth on the floor shows random shades in place of depth stripes.
constexpr float farFloorZ = 32766;
}  // namespace

// Walks the rows upwards with one running span per sphere, so the rows must be taken in ascending
// order.
void ComputeFrameSpans(const World& world, FrameSpans& spans) {
  RowSpan current[sphereCount] = {};
  const Vector rowDirection{1, 0, 0};
  for (int r = firstImageRow; r <= lastImageRow; ++r) {
    const Vector rowOrigin{0, float(r), 0};
    const Vector rowNormal = world.tables.rowNormals[r];
    const float rowOffset = world.tables.rowOffsets[r];
    for (int i = 0; i < sphereCount; ++i) {
      // A passed sphere stays passed: its last span is copied to all the rows left without being
      // computed again.
      if (current[i].state != spanPassed) {
        ComputeRowSpan(world.scene.spheres[i], rowNormal, rowOffset, rowOrigin, rowDirection,
                       current[i]);
      }
      spans.rows[r - firstImageRow][i] = current[i];
    }
  }
}

// Stores per sphere the first row whose plane lies farther from the centre than the radius. A
// sphere with no such row gets lastImageRow + 1, which no image row exceeds.
void FindPassedRows(const World& world, PassedRows& passed) {
  for (int i = 0; i < sphereCount; ++i) {
    const Sphere& s = world.scene.spheres[i];
    int r = firstImageRow;
    while (r <= lastImageRow &&
           !(CentreDistance(s, world.tables.rowNormals[r], world.tables.rowOffsets[r]) > s.radius)) {
      ++r;
    }
    passed.from[i] = r;
  }
}

// Computes one row's spans from nothing but that row and the passed table, so rows can be taken in
// any order, unlike in ComputeFrameSpans.
void RowSpans(const World& world, const PassedRows& passed, int r, RowSpan (&spans)[sphereCount]) {
  const Vector rowOrigin{0, float(r), 0}, rowDirection{1, 0, 0};
  for (int i = 0; i < sphereCount; ++i) {
    spans[i] = {};
    // The comparison is strict: the first passed row itself still goes through ComputeRowSpan, and
    // only later rows are marked directly.
    if (r > passed.from[i]) {
      spans[i].state = spanPassed;
    } else {
      ComputeRowSpan(world.scene.spheres[i], world.tables.rowNormals[r], world.tables.rowOffsets[r],
                     rowOrigin, rowDirection, spans[i]);
    }
  }
}

// Fills order with offsets from first, not row numbers, the costliest row first. count must not
// exceed imageRows, the size of the cost array.
void OrderRowsByCost(const World& world, int first, int count, int16_t* order) {
  double cost[imageRows];
  for (int k = 0; k < count; ++k) {
    const int r = first + k;
    const Vector& n = world.tables.rowNormals[r];
    cost[k] = screenWidth;
    for (const Sphere& s : world.scene.spheres) {
      // The chord the row plane cuts, as seen from the eye.
      const double d = double(s.centre.x) * n.x + double(s.centre.y) * n.y +
                       double(s.centre.z) * n.z + world.tables.rowOffsets[r];
      // Despite its name this is the square of half the chord; zero or less means that the plane
      // misses the sphere. With a value of 100 and a centre at z = 160, the row's cost grows by 8
      // * 2 * 10 * 160 / 320 = 80.
      const double chord = double(s.radius) * s.radius - d * d;
      if (chord > 0) cost[k] += 8 * 2 * std::sqrt(chord) * 160 / (s.centre.z + 160);
    }
    order[k] = int16_t(k);
  }
  // Being stable, the sort leaves rows of equal cost in ascending order, so the result is the same
  // on every run.
  std::stable_sort(order, order + count, [&](int16_t a, int16_t b) { return cost[a] > cost[b]; });
}

namespace {

// The part of the squared ray length that is the same for a whole row; PixelRay adds only the
// square of dx.
float RowSquareSum(int r) {
  const float dy = float(r - X(eye.y));
  return float(X(dy) * dy + X(eyeDepth) * eyeDepth);
}

Vector PixelRay(const RowTables& tables, int x, int r, float rowSquareSum) {
  // (dx, dy, dz) / sqrt(dx^2 + dy^2 + dz^2), dx^2 from the table.
  const float dx = float(x - X(eye.x)), dy = float(r - X(eye.y));
  // The table of squares is indexed by whole numbers, so dx is rounded for the lookup, while the
  // ray itself uses dx as it is.
  const int16_t k = RoundToInteger(dx, "RenderFrame");
  const float invLen = float(1 / Sqrt(tables.squareTable(k) + X(rowSquareSum)));
  return {dx * invLen, dy * invLen, eyeDepth * invLen};
}

// Returns the index of the sphere hit first in column x, or -1 with nearestDistance left at 1e9.
// With cull, a cheap bound is tried before the roots are solved; it must not reject a sphere that
// has a usable root, or the fast and the full path would draw different pictures.
template <bool cull>
int NearestSphere(const Scene& scene, const RowSpan (&spans)[sphereCount], int x, const Vector& ray,
                  float& nearestDistance) {
  int nearestSphere = -1;
  nearestDistance = 1e9f;
  for (int i = 0; i < sphereCount; ++i) {
    if (!spans[i].Holds(x)) continue;
    const Sphere& s = scene.spheres[i];
    if (cull && !MayHit(DotD(s.toEye, ray), s.eyeTerm, std::fabs(s.eyeTerm))) continue;
    float b = float(2 * Dot(s.toEye, ray));
    float c = s.eyeTerm;
    // SphereRoots leaves the hit distance in b. The strict comparison keeps the lower index when
    // two spheres are equally near.
    if (SphereRoots(b, c) != rootsNone && b < nearestDistance) {
      nearestDistance = b;
      nearestSphere = i;
    }
  }
  return nearestSphere;
}

// Solves the plane equation along the ray: an eyeTerm of 50 and d = -0.5 give t = 100. On false,
// offset and hitPoint are left unwritten.
bool FloorPoint(const Plane& floor, const Vector& ray, Vector& offset, Vector& hitPoint) {
  const float d = float(Dot(floor.normal, ray));
  if (d == 0) return false;
  const float t = -floor.eyeTerm / d;
  // Written as a negation so that a NaN is refused too, along with floor behind the eye or beyond
  // the limit that NearestSphere starts from.
  if (!(t > 0 && t < 1e9f)) return false;
  offset = {t * ray.x, t * ray.y, t * ray.z};
  hitPoint = {eye.x + offset.x, eye.y + offset.y, eye.z + offset.z};
  return true;
}

// The negated comparison counts a NaN depth as far, which keeps it out of the stripe computation.
bool IsFarFloor(const Vector& hitPoint) { return !(hitPoint.z < farFloorZ); }

int FloorColour(const Vector& hitPoint, float light) {
  // Stripes by depth: floor(z) AND 255 on the 32-bit value.
  const int32_t floorBase = RoundToLong(Floor(hitPoint.z), "RenderFrame") & 255;
  // A depth of 300.7 gives the base 300 & 255 = 44; with light 128 the product 5632 divided by 256
  // makes colour 22.
  return RoundToLong(X(floorBase) * light, "RenderFrame") / 256;
}

// Shades the hit at distance t in three steps: direct light, the mirror's share, then texture.
// shadows is used by the fast variant only, and may be null.
template <bool fast>
int ShadeSphere(const World& world, int index, float t, const Vector& ray,
                const SphereShadows* shadows) {
  const Sphere& s = world.scene.spheres[index];
  // Points from the hit to the eye, so subtracting it from the eye gives the hit point.
  const Vector back{-t * ray.x, -t * ray.y, -t * ray.z};
  Vector hitPoint{eye.x - back.x, eye.y - back.y, eye.z - back.z};
  const Vector surfaceNormal{float((X(hitPoint.x) - s.centre.x) / s.radius),
                             float((X(hitPoint.y) - s.centre.y) / s.radius),
                             float((X(hitPoint.z) - s.centre.z) / s.radius)};
  Vector viewVector = back;
  Normalize(viewVector);
  // The mirror direction is 2(n.v)n - v, the view vector reflected about the normal; it relies on
  // both being of unit length.
  const float k = float(2 * Dot(surfaceNormal, viewVector));
  Vector mirrorDirection{float(X(k) * surfaceNormal.x - viewVector.x),
                         float(X(k) * surfaceNormal.y - viewVector.y),
                         float(X(k) * surfaceNormal.z - viewVector.z)};
  float light;
  float reflectedLight = 0;
  if (fast) {
    LightIntensityFast(world.scene, hitPoint, viewVector, surfaceNormal, light,
                       shadows ? shadows->onSphere[index] : nullptr);
  } else {
    LightIntensity(world.scene, hitPoint, viewVector, surfaceNormal, light);
  }
  // A light of 255 or more is capped below in any case, so the bounces are skipped.
  if (light < 255) {
    float bounceDepth = 0;
    if (fast) {
      TraceReflectionFast(world.scene, world.textures, hitPoint, mirrorDirection, reflectedLight,
                          bounceDepth, shadows);
    } else {
      TraceReflection(world.scene, world.textures, hitPoint, mirrorDirection, reflectedLight, bounceDepth);
    }
  }
  // Light 150 with 100 reflected gives 100 * 0.4 + 150 = 190.
  float pixelShade = float(X(reflectedLight) * 0.4f + light);
  if (pixelShade > 255) pixelShade = 255;
  if (s.texture >= 0) {
    const X blend = fast ? SampleTextureFast(world.textures, surfaceNormal, s)
                         : SampleTexture(world.textures, surfaceNormal, s);
    // A blend of 101 leaves the shade as it is; a larger one can lift it over 255 again, hence the
    // second cap. A negative texture index means no texture.
    pixelShade = float(blend * pixelShade / 101);
    if (pixelShade > 255) pixelShade = 255;
  }
  return RoundToInteger(pixelShade, "RenderFrame");
}

}  // namespace

// Returns false when the ray meets neither a sphere nor the floor, with colour and farLight
// unwritten. A colour of -1 marks far floor, and only then is farLight set.
bool ShadePixel(const World& world, const RowSpan (&spans)[sphereCount], int x, int r,
                float rowSquareSum, int& colour, float& farLight) {
  const Scene& scene = world.scene;
  const Vector ray = PixelRay(world.tables, x, r, rowSquareSum);
  float nearestDistance;
  const int nearestSphere = NearestSphere<false>(scene, spans, x, ray, nearestDistance);
  if (nearestSphere >= 0) {
    colour = ShadeSphere<false>(world, nearestSphere, nearestDistance, ray, nullptr);
    return true;
  }
  Vector offset, hitPoint;
  if (!FloorPoint(scene.floorPlane, ray, offset, hitPoint)) return false;
  float light;
  LightIntensity(scene, hitPoint, offset, scene.floorPlane.normal, light);
  if (IsFarFloor(hitPoint)) {
    farLight = light;
    colour = -1;
  } else {
    colour = FloorColour(hitPoint, light);
  }
  return true;
}

// Appends to far without clearing it, in ascending x. Pixels that meet nothing keep what the frame
// already holds.
void RenderRow(const World& world, const RowSpan (&spans)[sphereCount], int r, Frame& frame,
               std::vector<FarFloorPixel>& far) {
  const float rowSquareSum = RowSquareSum(r);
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

// Takes exactly one random draw per call, so the order in which the far pixels are plotted decides
// their shades. A draw of 0.4 gives 129.2, rounded to 129; with light 200 that is 25800 / 256 =
// 100.
void PlotFarFloor(const FarFloorPixel& pixel, Random& random, Frame& frame) {
  const int16_t floorBase = RoundToInteger(X(random()) * 3 + 128, "RenderFrame");
  PlotPixel(frame, pixel.x, pixel.line, RoundToLong(X(floorBase) * pixel.light, "RenderFrame") / 256);
}

namespace {

// The ball around the floor points of a run, and how the lamps see it: a
// line from a lamp to any point of the ball is within angle spread of the
// line to its centre (spread bounds asin(radius / distance)).
void PrepareBlock(const Scene& scene, const PixelCache::Pixel* pixels, PixelCache::Block& block) {
  double sum[3] = {}, count = 0;
  for (int i = 0; i < PixelCache::blockWidth; ++i) {
    if (pixels[i].floor == PixelCache::noFloor) continue;
    const Vector& p = pixels[i].floorPoint;
    sum[0] += p.x, sum[1] += p.y, sum[2] += p.z, count += 1;
  }
  block.floor = count > 0;
  // The rest of the block stays unset here, so readers must check floor first.
  if (!block.floor) return;
  for (double& v : sum) v /= count;
  double radius = 0;
  for (int i = 0; i < PixelCache::blockWidth; ++i) {
    if (pixels[i].floor == PixelCache::noFloor) continue;
    const Vector& p = pixels[i].floorPoint;
    const double d[3] = {p.x - sum[0], p.y - sum[1], p.z - sum[2]};
    radius = std::max(radius, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
  }
  // Widened a little so that rounding cannot leave a point outside the ball; a run with a single
  // floor point still gets a radius above zero.
  block.radius = radius * (1 + 1e-9) + 1e-6;
  for (int l = 0; l < lightCount; ++l) {
    const Vector& lamp = scene.lights[l].position;
    const double e[3] = {sum[0] - lamp.x, sum[1] - lamp.y, sum[2] - lamp.z};
    const double distance = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    for (int k = 0; k < 3; ++k) block.lampDirection[l][k] = e[k] / distance;
    block.lampDistance[l] = distance;
    // On 0 to 1, asin(x) is at most pi/2 times x. Radius 1 at distance 11 gives 0.157, above the
    // true 0.091. For a lamp too near, the infinite spread makes ShadowCandidates keep every
    // sphere.
    block.spread[l] = distance > 2 * block.radius ? 1.5708 * block.radius / (distance - block.radius)
                                                  : INFINITY;
  }
}

// The spheres that may shadow some floor point of the block from lamp l:
// the others are farther from every line between the lamp and the block
// than their radius by more than the margin of MayShadow.
unsigned ShadowCandidates(const Scene& scene, const PixelCache::Block& block, int l) {
  const Vector& lamp = scene.lights[l].position;
  const double* e = block.lampDirection[l];
  unsigned candidates = 0;
  for (int i = 0; i < sphereCount; ++i) {
    const Sphere& s = scene.spheres[i];
    const double a[3] = {double(s.centre.x) - lamp.x, double(s.centre.y) - lamp.y,
                         double(s.centre.z) - lamp.z};
    const double aa = a[0] * a[0] + a[1] * a[1] + a[2] * a[2], length = std::sqrt(aa);
    // With e of unit length, aa - ae * ae is the squared distance of the sphere's centre from the
    // line through the lamp and the block's centre.
    const double ae = a[0] * e[0] + a[1] * e[1] + a[2] * e[2];
    // Over the length to the sphere, a line tilted by spread strays by at most length * spread.
    // With length 100, spread 0.1, sphere radius 10, lamp distance 80 and block radius 1 the
    // threshold is 10 + 10 + 0.003 * 191 = 20.573.
    const double threshold = length * block.spread[l] + s.radius +
                             0.003 * (block.lampDistance[l] + block.radius + length + s.radius);
    // Negated so that a NaN or an infinite threshold keeps the sphere; a needless candidate costs
    // only a further test, a missing one would lose a shadow.
    if (!(aa - ae * ae > threshold * threshold)) candidates |= 1u << i;
  }
  return candidates;
}

}  // namespace

// The camera and the floor do not move: every pixel's ray, and for a ray
// that meets the floor the point, the lamp distances and the light and
// colour for each combination of shadowed lamps, are computed once.
void PreparePixelCache(const World& world, PixelCache& cache) {
  const Scene& scene = world.scene;
  for (int r = firstImageRow; r <= lastImageRow; ++r) {
    const float rowSquareSum = RowSquareSum(r);
    for (int x = 0; x < screenWidth; ++x) {
      const Vector ray = PixelRay(world.tables, x, r, rowSquareSum);
      PixelCache::Pixel& p = cache.pixels[r - firstImageRow][x];
      p.ray = ray;
      Vector offset;
      if (!FloorPoint(scene.floorPlane, ray, offset, p.floorPoint)) {
        // The lamp and light fields of such a pixel are not filled in, so floor has to be checked
        // before they are read.
        p.floor = PixelCache::noFloor;
        continue;
      }
      p.floor = IsFarFloor(p.floorPoint) ? PixelCache::farFloor : PixelCache::nearFloor;
      float term[lightCount];
      for (int l = 0; l < lightCount; ++l) {
        Vector toLight;
        LampOffset(scene.lights[l], p.floorPoint, toLight, p.lampDistance[l]);
        term[l] = LampTerm(toLight, p.lampDistance[l], offset, scene.floorPlane.normal);
      }
      // Bit l of shadowed stands for lamp l being blocked: 0 is both lit, 2 leaves only lamp 0.
      // The four combinations cover exactly two lamps.
      for (int shadowed = 0; shadowed < 4; ++shadowed) {
        float total = 0;
        for (int l = 0; l < lightCount; ++l) {
          if (!(shadowed >> l & 1)) total = AddLight(total, term[l]);
        }
        p.light[shadowed] = ClampLight(total);
        // Far floor gets a 0 that RenderRowFast does not plot, as its colour waits for the random
        // draw.
        p.colour[shadowed] = p.floor == PixelCache::nearFloor ? uint8_t(FloorColour(p.floorPoint, p.light[shadowed])) : 0;
      }
    }
    // Runs after the whole row is sampled, because each block reads the floor points of its
    // pixels.
    for (int b = 0; b < PixelCache::blocksPerRow; ++b) {
      PrepareBlock(scene, &cache.pixels[r - firstImageRow][b * PixelCache::blockWidth],
                   cache.blocks[r - firstImageRow][b]);
    }
  }
}

void RenderRowFast(const World& world, const PixelCache& cache, const SphereShadows& shadows,
                   const RowSpan (&spans)[sphereCount], int r, Frame& frame,
                   std::vector<FarFloorPixel>& far) {
  const Scene& scene = world.scene;
  const int line = 199 - r;
  unsigned candidates[lightCount];
  for (int x = 0; x < screenWidth; ++x) {
    const PixelCache::Pixel& p = cache.pixels[r - firstImageRow][x];
    // Refreshed at the first pixel of each run, before the sphere test: that pixel may show a
    // sphere and be left early, while later ones in the run still need the candidates for their
    // floor.
    if (x % PixelCache::blockWidth == 0) {
      const PixelCache::Block& block = cache.blocks[r - firstImageRow][x / PixelCache::blockWidth];
      for (int l = 0; l < lightCount; ++l) {
        candidates[l] = block.floor ? ShadowCandidates(scene, block, l) : 0;
      }
    }
    float nearestDistance;
    const int nearestSphere = NearestSphere<true>(scene, spans, x, p.ray, nearestDistance);
    if (nearestSphere >= 0) {
      PlotPixel(frame, x, line, ShadeSphere<true>(world, nearestSphere, nearestDistance, p.ray, &shadows));
      continue;
    }
    if (p.floor == PixelCache::noFloor) continue;
    int shadowed = 0;
    for (int l = 0; l < lightCount; ++l) {
      const Vector& lamp = scene.lights[l].position;
      const Vector toLight{lamp.x - p.floorPoint.x, lamp.y - p.floorPoint.y,
                           lamp.z - p.floorPoint.z};
      // Sets the bits in the same layout as the light and colour tables of PreparePixelCache, so
      // shadowed indexes them directly.
      shadowed |= Shadowed<true>(scene, scene.lights[l], p.floorPoint, toLight, p.lampDistance[l],
                                 candidates[l]) << l;
    }
    if (p.floor == PixelCache::farFloor) {
      far.push_back({int16_t(x), int16_t(line), p.light[shadowed]});
    } else {
      PlotPixel(frame, x, line, p.colour[shadowed]);
    }
  }
}

}  // namespace orbeline
