// The camera, the floor and the lamps do not move: every pixel's ray and
// floor sample, and bounds on the floor points of short runs of pixels,
// are computed once for the whole run.
#pragma once

#include "render/camera.h"
#include "render/floor.h"
#include "render/world.h"
#include "scene/scene.h"

namespace orbeline {

struct PixelCache {
  struct Pixel {
    Vector ray;
    FloorSample floor;
  };
  Pixel pixels[imageRows][screenWidth];

  // Runs of blockWidth pixels of a row: the radius of a ball around their
  // floor points, and as seen from each lamp its direction, distance and
  // angular spread.
  static constexpr int blockWidth = 8, blocksPerRow = screenWidth / blockWidth;
  struct Block {
    bool floor;  // some pixel of the run meets the floor
    double radius;
    double lampDirection[lightCount][3], lampDistance[lightCount], spread[lightCount];
  };
  Block blocks[imageRows][blocksPerRow];
};
void PreparePixelCache(const World& world, PixelCache& cache);

// How a lamp sees a sphere, for the blocks' tests: the offset a = centre -
// lamp, aa and its length, and the sphere's reach, its radius plus the
// test's margin for those two lengths.
struct LampView {
  double a[3], aa, length, reach;
};
using LampViews = LampView[lightCount][sphereCount];
void ViewSpheresFromLamps(const Scene& scene, LampViews& views);

// Per lamp, the spheres that may shadow some floor point of the block.
void BlockShadowCandidates(const LampViews& views, const PixelCache::Block& block,
                           unsigned (&candidates)[lightCount]);

}  // namespace orbeline
