// Animated GIF files of the frame (giflib): 320 x 200, the colour table as
// the global colour table, so each pixel keeps its colour index; frames
// that store a band of lines each, laid over the ones before, looping
// forever.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "palette/ramp_palette.h"
#include "screen/frame.h"

namespace orbeline {

// Lines top..top + height - 1 of the frame, shown for delay hundredths of a
// second; pixels holds their colour indices, line by line.
struct GifFrame {
  int top = 0, height = 0;
  std::vector<uint8_t> pixels;
  int delay = 0;
};

// Writes the whole file under a temporary name, then renames it into place
// (see WriteWholeFile); throws Fault when it cannot be written.
void WriteGif(const std::string& path, const Palette& palette, const std::vector<GifFrame>& frames);

}  // namespace orbeline
