// Per-row tables of the camera: squares of dx and the plane through the eye
// and each image row.
#pragma once

#include <cstdint>

#include "scene/scene.h"

namespace orbeline {

constexpr int screenWidth = 320, screenHeight = 200;

struct RowTables {
  int16_t squares[321];  // squareTable[i] = squares[i + 160] = i * i
  Vector rowNormals[screenHeight];
  float rowOffsets[screenHeight];

  int16_t squareTable(int i) const { return squares[i + 160]; }
};

void PrepareRowTables(RowTables& tables);

}  // namespace orbeline
