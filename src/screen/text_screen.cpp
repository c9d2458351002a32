#include "screen/text_screen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "screen/font.h"

namespace orbeline {

namespace {

// A row to write in: the next one, or, past the bottom, the bottom one
// after everything has moved up a row.
int FreeRow(TextScreen& screen) {
  if (screen.row == TextScreen::rows) {
    std::memmove(screen.cells[0], screen.cells[1], sizeof screen.cells - sizeof screen.cells[0]);
    std::memset(screen.cells[TextScreen::rows - 1], 0, sizeof screen.cells[0]);
    screen.row = TextScreen::rows - 1;
  }
  return screen.row++;
}

// The codes one to a cell, wrapped at the right edge; an empty line still
// takes its row.
void WriteCodes(TextScreen& screen, const std::string& codes) {
  size_t at = 0;
  do {
    const size_t count = std::min(codes.size() - at, size_t(TextScreen::columns));
    std::memcpy(screen.cells[FreeRow(screen)], codes.data() + at, count);
    at += count;
  } while (at < codes.size());
}

}  // namespace

void WriteTextLine(TextScreen& screen, std::string_view line) { WriteCodes(screen, std::string(line)); }

void WriteReportLine(TextScreen& screen, std::string_view line) {
  std::string codes;
  for (const char c : line) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      codes += c;
    } else if (byte >= 0xC0) {
      codes += '?';  // a sequence's lead byte; its continuation bytes take no cell
    }
  }
  WriteCodes(screen, codes);
}

void DrawTextScreen(const TextScreen& screen, uint8_t (&pixels)[TextScreen::height][TextScreen::width]) {
  for (int row = 0; row < TextScreen::rows; ++row) {
    for (int column = 0; column < TextScreen::columns; ++column) {
      const uint8_t* glyph = Glyph(screen.cells[row][column]);
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) pixels[row * 8 + y][column * 8 + x] = (glyph[y] >> (7 - x)) & 1;
      }
    }
  }
}

}  // namespace orbeline
