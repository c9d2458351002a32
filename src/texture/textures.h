// The two 128 x 128 texture maps, column index fastest.
#pragma once

#include <cstdint>

namespace orbeline {

constexpr int textureSize = 128, textureSlots = 2;

struct Textures {
  int16_t texels[textureSlots][textureSize][textureSize];  // [slot][row][column]

  int16_t& at(int column, int row, int slot) { return texels[slot][row][column]; }
  int16_t at(int column, int row, int slot) const { return texels[slot][row][column]; }
  const int16_t* Row(int row, int slot) const { return texels[slot][row]; }
};

}  // namespace orbeline
