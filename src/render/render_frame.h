// The picture: one primary ray per pixel for image rows 20..179, drawn on
// screen line 199 - r, nearest sphere first, else the floor.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/scene.h"
#include "render/lighting.h"
#include "screen/frame.h"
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

// The same spans one row at a time, so rows can be rendered in any order:
// the first row on which each sphere is passed (lastImageRow + 1 if none),
// found from the centre distances alone, and the spans of a row from it.
struct PassedRows {
  int from[sphereCount];
};
void FindPassedRows(const World& world, PassedRows& passed);
void RowSpans(const World& world, const PassedRows& passed, int r, RowSpan (&spans)[sphereCount]);

// Rows first..first+count-1 by their expected cost, dearest first (rows
// that cut spheres widely shade many sphere pixels): threads that take rows
// in this order finish together.
void OrderRowsByCost(const World& world, int first, int count, int16_t* order);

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

// Every pixel's ray and what its floor point needs, fixed for the whole run.
struct PixelCache {
  enum FloorKind : uint8_t { noFloor, nearFloor, farFloor };
  struct Pixel {
    Vector ray;
    Vector floorPoint;
    float lampDistance[lightCount];
    float light[4];      // by the set of shadowed lamps (bit l: lamp l)
    uint8_t colour[4];   // near floor: the colour for that light
    FloorKind floor;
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

// RenderRow from the cache, with spheres that rays certainly miss skipped:
// the same pixels and far floor pixels.
void RenderRowFast(const World& world, const PixelCache& cache, const SphereShadows& shadows,
                   const RowSpan (&spans)[sphereCount], int r, Frame& frame,
                   std::vector<FarFloorPixel>& far);

// One pixel by the plain renderer: false when nothing is hit (the pixel
// keeps the screen's colour); colour -1 and farLight for a far floor pixel.
bool ShadePixel(const World& world, const RowSpan (&spans)[sphereCount], int x, int r,
                float rowSquareSum, int& colour, float& farLight);

}  // namespace orbeline
