/*
 * Fills the 256-entry ramp in 6-bit levels and converts a table to 8-bit colours.
 */
#include "palette/ramp_palette.h"

#include "arith/numeric.h"

namespace orbeline {

Palette SetRampPalette() {
  Palette palette;
  for (int i = 0; i < 256; ++i) {
    const int level = i * 3 / 4;
    int green = RoundToInteger(X(level) * 0.36f);
    // Only green needs the clamp: entry 255 has level 191, giving red 63, blue 59 and green 69.
    if (green > 63) green = 63;
    palette[size_t(i)] = {uint8_t(RoundToInteger(X(level) * 0.33f)), uint8_t(green),
                          uint8_t(RoundToInteger(X(level) * 0.31f))};
  }
  return palette;
}

EightBitPalette EightBitColours(const Palette& palette) {
  EightBitPalette colours;
  for (size_t i = 0; i < palette.size(); ++i) {
    colours[i] = {EightBit(palette[i].red), EightBit(palette[i].green), EightBit(palette[i].blue)};
  }
  return colours;
}

}  // namespace orbeline
