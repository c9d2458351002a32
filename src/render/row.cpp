#include "render/row.h"

#include <cstring>

namespace orbeline {

template <class Tally>
void RenderRow(const World& world, const PixelCache& cache, const SphereShadows& shadows,
               const RowSpan (&spans)[sphereCount], int r, Frame& frame,
               std::vector<FarFloorPixel>& far, Tally& tally) {
  constexpr int width = PixelCache::blockWidth;
  const int line = ScreenLine(r);
  alignas(8) uint8_t held[screenWidth];
  ColumnSpheres(spans, held);
  for (int b = 0; b < PixelCache::blocksPerRow; ++b) {
    const PixelCache::Block& block = cache.blocks[r - firstImageRow][b];
    uint64_t heldInBlock;
    static_assert(sizeof heldInBlock == width);
    std::memcpy(&heldInBlock, &held[b * width], width);
    // A run that no sphere's span holds and that meets no floor keeps the
    // screen's colours: the plain steps find empty pixels.
    if (heldInBlock == 0 && !block.floor) {
      tally.Add(Event::emptyPixel, width);
      continue;
    }
    unsigned candidates[lightCount];
    BlockShadowCandidates(shadows.fromLampLanes, block, candidates);
    // A run of near floor points that no sphere's span holds and no sphere
    // can shadow is lit by both lamps: the colours the cache holds for that.
    static_assert(lightCount == 2);
    if (heldInBlock == 0 && block.nearOnly && (candidates[0] | candidates[1]) == 0) {
      std::memcpy(&frame.pixels[line][b * width], block.lit, width);
      tally.Add(Event::floorPixel, width);
      tally.Add(Event::litLamp, width * lightCount);
      tally.Add(Event::shadowTest, width * lightCount * sphereCount);
      continue;
    }
    for (int x = b * width; x < (b + 1) * width; ++x) {
      const PixelCache::Pixel& p = cache.pixels[r - firstImageRow][x];
      int colour;
      Real farLight = 0;
      // Columns no sphere's span holds see the floor or nothing.
      const bool drawn =
          held[x] != 0
              ? ShadePixel<Shortcuts>(world, shadows, held[x], p.ray, p.floor, candidates, colour, farLight,
                                      tally)
              : ShadeFloorPixel<Shortcuts>(world.scene, shadows, p.floor, candidates, colour, farLight,
                                           tally);
      if (drawn) DrawPixel(x, line, colour, farLight, frame, far);
    }
  }
}

template void RenderRow(const World&, const PixelCache&, const SphereShadows&,
                        const RowSpan (&)[sphereCount], int, Frame&, std::vector<FarFloorPixel>&,
                        NoEvents&);
template void RenderRow(const World&, const PixelCache&, const SphereShadows&,
                        const RowSpan (&)[sphereCount], int, Frame&, std::vector<FarFloorPixel>&,
                        RowEvents&);

}  // namespace orbeline
