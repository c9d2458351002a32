// The colour table: a black-to-near-white ramp of 6-bit levels, and the
// same table in the 8-bit colours that screens and image files take.
#pragma once

#include <array>
#include <cstdint>

namespace orbeline {

struct Rgb {
  uint8_t red, green, blue;
};
using Palette = std::array<Rgb, 256>;

// Entry i: level = 3i \ 4 times 0.33, 0.36 and 0.31, rounded; green held at 63.
Palette SetRampPalette();

// 6-bit levels scaled to 8 bits (v * 255 / 63, rounded).
inline uint8_t EightBit(uint8_t level) { return uint8_t((level * 255 + 31) / 63); }

// Each entry's levels scaled to 8 bits: 256 red, green, blue byte triples.
using EightBitPalette = std::array<Rgb, 256>;
EightBitPalette EightBitColours(const Palette& palette);

// An 8-bit colour as 0xRRGGBB.
inline uint32_t PackedRgb(Rgb colour) {
  return uint32_t(colour.red) << 16 | uint32_t(colour.green) << 8 | colour.blue;
}

}  // namespace orbeline
