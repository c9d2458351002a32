// A picture's work: what the camera and the lamps give once for the whole
// run (every pixel's ray and floor sample), what each picture's scene gives
// once for the picture (the rows on which spheres are passed, each lamp's
// view of the spheres), and then one image row at a time, on any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "arith/numeric.h"
#include "render/events.h"
#include "render/floor.h"
#include "render/lighting.h"
#include "render/pixel_cache.h"
#include "render/row_span.h"
#include "render/world.h"
#include "screen/frame.h"

namespace orbeline {

class Random;

class FrameRenderer {
 public:
  // The scene's lights and floor must be set up: the pixel cache is built
  // from them and the camera.
  explicit FrameRenderer(const World& world);
  ~FrameRenderer();
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // For the scene now placed; before its first row.
  void StartPicture();
  // Image row r into frame, its far floor pixels appended to far, and the
  // events of its plain steps added to tally (RowEvents, or NoEvents where
  // nothing prices them); an overflow or a division by zero in it throws.
  // Rows of one picture may be rendered on several threads at once.
  template <class Tally>
  void RenderRow(int r, Frame& frame, std::vector<FarFloorPixel>& far, Tally& tally) const;
  // Rows first..first+count-1 by their expected cost, dearest first.
  void OrderRows(int first, int count, int16_t* order) const;

 private:
  const World& world_;
  std::unique_ptr<PixelCache> cache_;
  PassedRows passed_{};
  SphereShadows shadows_{};
};

// Rows first..first+count-1 one after the other on this thread, the far
// floor noise of each drawn after it in column order: the picture any row
// order and thread count give. rows: a started renderer with RenderRow;
// far: room for a row's far floor pixels; the events go to tally.
template <class Rows, class Tally>
void RenderRowsInTurn(const Rows& rows, int first, int count, Random& random, Frame& frame,
                      std::vector<FarFloorPixel>& far, Tally& tally) {
  for (int r = first; r < first + count; ++r) {
    far.clear();
    rows.RenderRow(r, frame, far, tally);
    for (const FarFloorPixel& pixel : far) PlotFarFloor(pixel, random, frame);
  }
}

// A row's steps, with the faults of their arithmetic raised as the
// picture's.
template <class Steps>
void CheckedRow(Steps&& steps) {
  ClearArithmetic();
  steps();
  CheckArithmetic(renderingWhere);
}

}  // namespace orbeline
