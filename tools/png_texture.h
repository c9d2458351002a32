// PNG images turned into texture maps: luminance, area-averaged to 128 x 128.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pcx_writer.h"

namespace orbeline {

// An image as 8-bit sRGB red, green, blue, row by row from the top.
struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// Any PNG (palette, grey, RGB, with alpha, 1 to 16 bits) as 8-bit sRGB;
// alpha is composed onto black. 16-bit files without colour-space chunks
// count as sRGB like 8-bit ones. Throws Rejected ("path: problem").
RgbImage ReadPng(const std::string& path);

// Rec. 709 luminance in linear light, averaged over the exact area of each
// texel (a box filter, any ratio, up or down) and stored sRGB-encoded,
// rounded to 0..255.
TextureMap LuminanceMap(const RgbImage& image);

inline TextureMap PngToTexture(const std::string& path) { return LuminanceMap(ReadPng(path)); }

}  // namespace orbeline
