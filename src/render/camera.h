// The camera: the eye looks through the image plane z = 0, one world unit a
// pixel. Per-row tables (squares of dx, the plane through the eye and each
// image row) and the primary ray of a pixel.
#pragma once

#include <cstdint>

#include "scene/scene.h"

namespace orbeline {

constexpr int screenWidth = 320, screenHeight = 200;
constexpr int rightmostColumn = screenWidth - 1;
constexpr Real eyeDepth = 0 - eye.z;  // from the eye to the image plane

struct RowTables {
  int16_t squares[321];  // squareTable[i] = squares[i + 160] = i * i
  Vector rowNormals[screenHeight];
  Real rowOffsets[screenHeight];

  int16_t squareTable(int i) const { return squares[i + 160]; }
};

void PrepareRowTables(RowTables& tables);

// dy^2 + dz^2 of row r, formed once per row.
Real RowSquareSum(int r);
// Unit direction of the ray from the eye through (x, r, 0).
Vector PixelRay(const RowTables& tables, int x, int r, Real rowSquareSum);

}  // namespace orbeline
