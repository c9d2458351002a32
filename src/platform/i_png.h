// PNG files of the frame: 320 x 200, 8-bit indexed, the colour table as PLTE.
#pragma once

#include <string>

#include "palette/ramp_palette.h"
#include "screen/frame.h"

namespace orbeline {

// Writes the whole file under a temporary name, then renames it into place;
// throws Fault when the file cannot be written.
void WritePng(const std::string& path, const Frame& frame, const Palette& palette);

// Writes text the same way: whole or not at all.
void WriteTextFile(const std::string& path, const std::string& text);

}  // namespace orbeline
