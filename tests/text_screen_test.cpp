// The text mode's own screen: lines wrap at the right edge, scroll off the
// top, and a report's characters outside ASCII take one cell each.
#include <gtest/gtest.h>

#include <string>

#include "screen/font.h"
#include "screen/text_screen.h"

namespace orbeline {
namespace {

std::string Row(const TextScreen& screen, int row) {
  std::string text;
  for (const unsigned char code : screen.cells[row]) text += code ? char(code) : ' ';
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(TextScreen, LinesWrapAtTheRightEdgeAndScrollOffTheTop) {
  TextScreen screen;
  WriteTextLine(screen, std::string(80, 'a') + "bc");  // two rows
  WriteTextLine(screen, "");                          // a row of its own
  EXPECT_EQ(Row(screen, 0), std::string(80, 'a'));
  EXPECT_EQ(Row(screen, 1), "bc");
  EXPECT_EQ(Row(screen, 2), "");
  EXPECT_EQ(screen.row, 3);
  for (int line = 0; line < 23; ++line) WriteTextLine(screen, "line " + std::to_string(line));
  // 26 rows written: the first went off the top, and the last fills the bottom row.
  EXPECT_EQ(Row(screen, 0), "bc");
  EXPECT_EQ(Row(screen, 24), "line 22");
}

TEST(TextScreen, AReportsCharactersOutsideAsciiTakeACellEach) {
  TextScreen screen;
  WriteReportLine(screen, "/home/j\xC3\xBCrgen/\xE2\x82\xAC/map");  // ü (2 bytes), € (3 bytes)
  WriteTextLine(screen, " \xFE earth...");                        // code page 437's square stays
  EXPECT_EQ(Row(screen, 0), "/home/j?rgen/?/map");
  EXPECT_EQ(Row(screen, 1), " \xFE earth...");
}

TEST(TextScreen, DrawsEachCellsGlyphInItsPlace) {
  TextScreen screen;
  WriteTextLine(screen, "");
  WriteTextLine(screen, "  A");
  static uint8_t pixels[TextScreen::height][TextScreen::width];
  DrawTextScreen(screen, pixels);
  int inked = 0;
  for (int y = 0; y < TextScreen::height; ++y) {
    for (int x = 0; x < TextScreen::width; ++x) {
      const bool inA = y >= 8 && y < 16 && x >= 16 && x < 24;
      const bool expected = inA && (Glyph('A')[y - 8] & (0x80 >> (x - 16)));
      EXPECT_EQ(pixels[y][x], expected ? 1 : 0) << x << ", " << y;
      inked += pixels[y][x];
    }
  }
  EXPECT_GT(inked, 10);
}

}  // namespace
}  // namespace orbeline
