#include "render/row.h"

namespace orbeline {

template <class Tally>
void RenderRow(const World& world, const PixelCache& cache, const SphereShadows& shadows,
               const RowSpan (&spans)[sphereCount], int r, Frame& frame,
               std::vector<FarFloorPixel>& far, Tally& tally) {
  const int line = ScreenLine(r);
  uint8_t held[screenWidth];
  ColumnSpheres(spans, held);
  for (int b = 0; b < PixelCache::blocksPerRow; ++b) {
    unsigned candidates[lightCount];
    BlockShadowCandidates(shadows.fromLamp, cache.blocks[r - firstImageRow][b], candidates);
    for (int x = b * PixelCache::blockWidth; x < (b + 1) * PixelCache::blockWidth; ++x) {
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
