// The picture: one primary ray per pixel for image rows 20..179, drawn on
// screen line 199 - r, nearest sphere first, else the floor.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/scene.h"
#include "platform/frame.h"
#include "render/row_span.h"
#include "render/row_tables.h"
#include "texture/textures.h"

namespace orbeline {

class Random;

constexpr int firstImageRow = 20, lastImageRow = 179;
constexpr int imageRows = lastImageRow - firstImageRow + 1;

// What a frame renders from; all of it constant while the frame is drawn.
struct World {
  Scene scene{};
  RowTables tables{};
  Textures textures{};
};

// The span states of every image row of a frame, as the rows are drawn from
// 20 upwards (a passed sphere stays passed).
struct FrameSpans {
  RowSpan rows[imageRows][sphereCount];
  const RowSpan (&of(int r) const)[sphereCount] { return rows[r - firstImageRow]; }
};
void ComputeFrameSpans(const World& world, FrameSpans& spans);

// A floor pixel beyond z 32766, whose base shade is a fresh random number:
// drawn after the row, in column order, so any row order gives one sequence.
struct FarFloorPixel {
  int16_t x, line;
  float light;
};

// The pixel steps of image row r. Far floor pixels are appended to far.
void RenderRow(const World& world, const RowSpan (&spans)[sphereCount], int r, Frame& frame,
               std::vector<FarFloorPixel>& far);
// Colour of a far floor pixel from base RoundToInteger(Random * 3 + 128).
void PlotFarFloor(const FarFloorPixel& pixel, Random& random, Frame& frame);

// One shaded pixel value: returns false when nothing is hit (the pixel keeps
// the screen's colour). far is set for a far floor pixel.
bool ShadePixel(const World& world, const RowSpan (&spans)[sphereCount], int x, int r,
                float rowSquareSum, int& colour, float& farLight);

}  // namespace orbeline
