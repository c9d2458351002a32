// PNG files of the frame: 320 x 200, 8-bit indexed, the colour table as PLTE;
// and PNG images read into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "palette/ramp_palette.h"
#include "screen/frame.h"

namespace orbeline {

// Writes the whole file under a temporary name, then renames it into place;
// throws Fault when the file cannot be written.
void WritePng(const std::string& path, const Frame& frame, const Palette& palette);

// A PNG image in memory as 0xAARRGGBB pixels, row by row; false (and
// nothing set) where the bytes are no PNG libpng can read.
bool DecodePng(const unsigned char* bytes, size_t size, int& width, int& height, std::vector<uint32_t>& pixels);

// Writes text the same way: whole or not at all.
void WriteTextFile(const std::string& path, const std::string& text);

}  // namespace orbeline
