#include "render/pixel_cache.h"

#include <algorithm>
#include <cmath>

namespace orbeline {

namespace {

// The ball around the floor points of a run, and how the lamps see it: a
// line from a lamp to any point of the ball is within angle spread of the
// line to its centre (spread bounds asin(radius / distance)).
void PrepareBlock(const Scene& scene, const PixelCache::Pixel* pixels, PixelCache::Block& block) {
  double sum[3] = {}, count = 0;
  for (int i = 0; i < PixelCache::blockWidth; ++i) {
    if (pixels[i].floor.kind == FloorSample::noFloor) continue;
    const Vector& p = pixels[i].floor.point;
    sum[0] += p.x, sum[1] += p.y, sum[2] += p.z, count += 1;
  }
  block.floor = count > 0;
  block.nearOnly = true;
  for (int i = 0; i < PixelCache::blockWidth; ++i) {
    block.nearOnly = block.nearOnly && pixels[i].floor.kind == FloorSample::nearFloor;
    block.lit[i] = pixels[i].floor.colour[0];
  }
  if (!block.floor) return;
  for (double& v : sum) v /= count;
  double radius = 0;
  for (int i = 0; i < PixelCache::blockWidth; ++i) {
    if (pixels[i].floor.kind == FloorSample::noFloor) continue;
    const Vector& p = pixels[i].floor.point;
    const double d[3] = {p.x - sum[0], p.y - sum[1], p.z - sum[2]};
    radius = std::max(radius, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
  }
  block.radius = radius * (1 + 1e-9) + 1e-6;
  for (int l = 0; l < lightCount; ++l) {
    const Vector& lamp = scene.lights[l].position;
    const double e[3] = {sum[0] - lamp.x, sum[1] - lamp.y, sum[2] - lamp.z};
    const double distance = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    for (int k = 0; k < 3; ++k) block.lampDirection[l][k] = e[k] / distance;
    block.lampDistance[l] = distance;
    block.spread[l] = distance > 2 * block.radius ? 1.5708 * block.radius / (distance - block.radius)
                                                  : INFINITY;
  }
  for (int lane = 0; lane < 4 * lampSphereQuads; ++lane) {
    const int l = lane / sphereCount, q = lane / 4, k = lane % 4;
    const bool used = lane < lampSphereLanes;  // the last lanes stay 0, never reported
    for (int d = 0; d < 3; ++d) block.laneDirection[d][q][k] = used ? float(block.lampDirection[l][d]) : 0;
    block.laneSpread[q][k] = used ? float(block.spread[l]) : 0;
    block.laneReach[q][k] = used ? float(runMargin * (block.lampDistance[l] + block.radius)) : 0;
  }
}

}  // namespace

void PreparePixelCache(const World& world, PixelCache& cache) {
  for (int r = firstImageRow; r <= lastImageRow; ++r) {
    const Real rowSquareSum = RowSquareSum(r);
    for (int x = 0; x < screenWidth; ++x) {
      PixelCache::Pixel& p = cache.pixels[r - firstImageRow][x];
      p.ray = PixelRay(world.tables, x, r, rowSquareSum);
      SampleFloor(world.scene, p.ray, p.floor);
    }
    for (int b = 0; b < PixelCache::blocksPerRow; ++b) {
      PrepareBlock(world.scene, &cache.pixels[r - firstImageRow][b * PixelCache::blockWidth],
                   cache.blocks[r - firstImageRow][b]);
    }
  }
}

// The spheres left out are farther from every line between the lamp and
// the block than their radius by more than runMargin of the lengths: with
// e the block's direction from the lamp, aa - (a.e)^2 > T^2, T = |a| spread
// + reach + runMargin (distance + radius). Every lamp with every sphere at
// once, each lane taking the same steps in float: with u = 2^-24, the
// rounded inputs and steps move aa - (a.e)^2 by at most 13.2 u aa and T^2
// by 11.3 u T^2; as T holds at least M = 0.003 |a| of margin, that still
// leaves the spheres farther than T - M / 2, half the margin, far beyond
// the roundings of the exact steps. A NaN or an infinite spread leaves the
// sphere in.
void BlockShadowCandidates(const LampSphereLanes& fromLamp, const PixelCache::Block& block,
                           unsigned (&candidates)[lightCount]) {
  static_assert(lightCount == 2 && lampSphereLanes <= 8);
  if (!block.floor) {
    candidates[0] = candidates[1] = 0;
    return;
  }
  unsigned may = 0;
  for (int q = 0; q < lampSphereQuads; ++q) {
    const FloatLanes ae = fromLamp.a[0][q] * block.laneDirection[0][q] + fromLamp.a[1][q] * block.laneDirection[1][q] +
                          fromLamp.a[2][q] * block.laneDirection[2][q];
    const FloatLanes threshold = fromLamp.length[q] * block.laneSpread[q] + fromLamp.reach[q] + block.laneReach[q];
    const IntLanes apart = fromLamp.aa[q] - ae * ae > threshold * threshold;
#if defined(__SSE__)
    // The four lanes' sign bits at once.
    may |= (~unsigned(__builtin_ia32_movmskps(FloatLanes(apart))) & 15u) << 4 * q;
#else
    for (int k = 0; k < 4; ++k) may |= unsigned(apart[k] + 1) << (4 * q + k);
#endif
  }
  candidates[0] = may & everySphere;
  candidates[1] = may >> sphereCount & everySphere;
}

}  // namespace orbeline
