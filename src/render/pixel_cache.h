// The camera, the floor and the lamps do not move: every pixel's ray and
// floor sample, and bounds on the floor points of short runs of pixels,
// are computed once for the whole run.
#pragma once

#include "geometry/may_hit.h"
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
    bool floor;     // some pixel of the run meets the floor
    bool nearOnly;  // every pixel of the run meets the near floor
    uint8_t lit[blockWidth];  // with nearOnly: each pixel's colour with both lamps lit
    double radius;
    double lampDirection[lightCount][3], lampDistance[lightCount], spread[lightCount];
    // The same in the lanes of each lamp with each sphere (LampSphereLanes),
    // in float: the direction, spread and runMargin of the lengths for the
    // lane's lamp.
    FloatLanes laneDirection[3][lampSphereQuads], laneSpread[lampSphereQuads], laneReach[lampSphereQuads];
  };
  Block blocks[imageRows][blocksPerRow];
};
void PreparePixelCache(const World& world, PixelCache& cache);

// Per lamp, the spheres that may shadow some floor point of the block.
// fromLamp: how each lamp sees each sphere, side by side.
void BlockShadowCandidates(const LampSphereLanes& fromLamp, const PixelCache::Block& block,
                           unsigned (&candidates)[lightCount]);

}  // namespace orbeline
