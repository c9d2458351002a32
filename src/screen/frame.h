// The 320 x 200 frame of colour indices and the 40 x 25 text console drawn
// into it in 8 x 8 cells.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orbeline {

struct Frame {
  static constexpr int width = 320, height = 200;
  uint8_t pixels[height][width];
};

struct Console {
  static constexpr int rows = 25, columns = 40;
  int row = 1, column = 1;  // 1-based cell of the next character
  uint8_t colour = 15;
};

// Low 8 bits of colour at (x, y); a point outside the frame is ignored.
inline void PlotPixel(Frame& frame, int x, int y, int colour) {
  if (x >= 0 && x < Frame::width && y >= 0 && y < Frame::height) frame.pixels[y][x] = uint8_t(colour);
}

// Colour 0 everywhere; cursor to row 1, column 1.
void ClearScreen(Frame& frame, Console& console);
void SetCursor(Console& console, int row, int column);
void SetTextColour(Console& console, int colour);
// Glyphs in the text colour on colour 0, then the cursor to the next row.
void PrintLine(Frame& frame, Console& console, std::string_view text);

// The text a console row shows, read back from its pixels: each cell that
// holds a glyph of printable ASCII in one colour on colour 0, or is all
// colour 0 (a blank), up to the first that is neither; trailing blanks
// left out. colour: the text's colour (0 when there is none).
std::string ReadConsoleRow(const Frame& frame, int row, uint8_t& colour);

// value through the picture "##.##s  ": two decimals (a 5 rounds up),
// right-aligned in five characters, "%" before a value that needs more.
std::string FormatSeconds(float value);
void PrintFormatted(Frame& frame, Console& console, float value);

}  // namespace orbeline
