// Animated GIF files of the frame (giflib): 320 x 200, the colour table as
// the global colour table, so each pixel keeps its colour index; frames
// that store a band of lines each, laid over the ones before, looping
// forever.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "palette/ramp_palette.h"
#include "screen/frame.h"

struct GifFileType;

namespace orbeline {

// Lines top..top + height - 1 of the frame, shown for delay hundredths of a
// second; pixels holds their colour indices, line by line.
struct GifFrame {
  int top = 0, height = 0;
  std::vector<uint8_t> pixels;
  int delay = 0;
};

// Writes a GIF into an open file frame by frame (the file is the caller's:
// see WriteWholeFile). Each call is false once a write has failed.
class GifWriter {
 public:
  GifWriter(std::FILE* file, const Palette& palette);
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  bool Put(const GifFrame& frame);
  // Ends the file; false if any write failed.
  bool Close();

 private:
  GifFileType* gif_ = nullptr;
  bool ok_ = false;
};

}  // namespace orbeline
