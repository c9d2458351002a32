// The text mode as a screen of its own: 80 x 25 cells of the console's
// 8 x 8 font, 640 x 200 pixels shown at the monitor's 4:3 shape, light grey
// on black. Lines wrap at the right edge and scroll off the top.
#pragma once

#include <cstdint>
#include <string_view>

namespace orbeline {

struct TextScreen {
  static constexpr int columns = 80, rows = 25;
  static constexpr int width = columns * 8, height = rows * 8;
  unsigned char cells[rows][columns] = {};  // character codes; 0 is blank
  int row = 0;                              // of the next line; rows: past the bottom
};

// A line of the program's own text, in code page 437.
void WriteTextLine(TextScreen& screen, std::string_view line);
// A line of a report, whose file names are the system's bytes (UTF-8): a
// character outside ASCII takes one cell, as a question mark.
void WriteReportLine(TextScreen& screen, std::string_view line);

// Each pixel 1 where a glyph is inked, else 0.
void DrawTextScreen(const TextScreen& screen, uint8_t (&pixels)[TextScreen::height][TextScreen::width]);

}  // namespace orbeline
