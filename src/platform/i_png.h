// PNG files of the frame: 320 x 200, 8-bit indexed, the colour table as PLTE;
// and PNG images read into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "palette/ramp_palette.h"
#include "screen/frame.h"

namespace orbeline {

// Makes the bytes of the frame's PNG file. Each row is stored with the Sub
// filter (a pixel as its difference from the one on its left) and deflated
// at level 2: the colour indices follow the palette's ramp, so along a row
// they change by small steps that repeat. That is a few per cent smaller
// than libpng's defaults (no filter, level 6) in about 60 % of their time.
// An encoder keeps its buffers and its deflate state from one picture to
// the next; one encoder serves one thread at a time.
class PngEncoder {
 public:
  PngEncoder();
  ~PngEncoder();
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;

  // The file's bytes into bytes, replacing what they held (their room is
  // kept). Throws Fault naming path when deflate fails, bad_alloc without
  // memory.
  void Encode(const Frame& frame, const Palette& palette, const std::string& path, std::vector<uint8_t>& bytes);

 private:
  struct Deflate;
  std::unique_ptr<Deflate> deflate_;
  std::vector<uint8_t> rows_;  // the filtered rows, each after its filter byte
};

// Writes bytes under a temporary name, then renames it into place; throws
// Fault naming path when the file cannot be written.
void WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes);

// The frame's PNG file, written whole or not at all.
void WritePng(const std::string& path, const Frame& frame, const Palette& palette);

// A PNG image in memory as 0xAARRGGBB pixels, row by row; false (and
// nothing set) where the bytes are no PNG libpng can read.
bool DecodePng(const unsigned char* bytes, size_t size, int& width, int& height, std::vector<uint32_t>& pixels);

// Writes text the same way: whole or not at all.
void WriteTextFile(const std::string& path, const std::string& text);

}  // namespace orbeline
