/*
 * Shows the frame on a text terminal as coloured cells and sends just the cells that changed. Fit
 * places the picture in the terminal and works out which frame pixel each place shows. Encode
 * compares the cell wanted at each place with the one recorded in cells_, appends escape sequences
 * for the differences and records them as shown. If that output is lost, Undelivered drops the
 * record so that it is built again. The codes given to Encode must come from TerminalCodes in the
 * mode of style_.colours, since AppendColour writes them in that form.
 */
#include "screen/terminal_cells.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace orbeline {

namespace {

// The foreground fills the upper half of the cell and the background the lower, so one cell shows
// two pixels.
constexpr std::string_view upperHalfBlock = "\u2580";

// For values of 0 and up. The digits come out lowest first and are appended in reverse; the do
// loop makes 0 give one digit.
void AppendNumber(std::string& out, int value) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = char('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n > 0) out += digits[--n];
}

// One colour of an SGR sequence, in the mode's form.
void AppendColour(std::string& out, TerminalColours mode, bool foreground, uint32_t code) {
  switch (mode) {
    case TerminalColours::direct:
      out += foreground ? "38;2;" : "48;2;";
      AppendNumber(out, int(code >> 16 & 0xFF));
      out += ';';
      AppendNumber(out, int(code >> 8 & 0xFF));
      out += ';';
      AppendNumber(out, int(code & 0xFF));
      return;
    case TerminalColours::palette256:
      out += foreground ? "38;5;" : "48;5;";
      AppendNumber(out, int(code));
      return;
    case TerminalColours::basic16:
      // Codes 0 to 7 become 30 to 37 or 40 to 47, the bright ones 90 to 97 or 100 to 107:
      // foreground 12 is 94.
      AppendNumber(out, int(code < 8 ? (foreground ? 30 : 40) + code : (foreground ? 90 : 100) + code - 8));
      return;
  }
}

// The 16 basic colours as the VGA's text mode shows them.
constexpr uint32_t basicColours[16] = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};

// The 256-colour palette past its first 16 (which terminals let users set):
// the 6 x 6 x 6 cube, then 24 greys.
uint32_t PaletteColour(int n) {
  // For 208, i is 192, giving levels 5, 2 and 0: 0xFF8700.
  if (n < 232) {
    constexpr uint32_t level[6] = {0, 95, 135, 175, 215, 255};
    const int i = n - 16;
    return level[i / 36] << 16 | level[i / 6 % 6] << 8 | level[i % 6];
  }
  // The multiplication copies the grey into the three channels; 232 is 0x080808 and 255 is
  // 0xEEEEEE.
  return uint32_t(8 + 10 * (n - 232)) * 0x010101u;
}

long DistanceSquared(uint32_t a, uint32_t b) {
  long sum = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const long d = long(a >> shift & 0xFF) - long(b >> shift & 0xFF);
    sum += d * d;
  }
  return sum;
}

// The prefix must be given in lower case, as only the text is folded.
bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// "UTF-8", "utf8", in any case, in a locale name such as en_GB.UTF-8.
bool NamesUtf8(std::string_view locale) {
  for (size_t at = locale.find('.'); at != std::string_view::npos; at = locale.find('.', at + 1)) {
    // The codeset ends at an @ modifier, as in en_GB.UTF-8@euro. Without one, find gives npos and
    // the length is large enough to reach the end.
    const std::string_view codeset = locale.substr(at + 1, locale.find('@', at) - at - 1);
    if (StartsWithFolded(codeset, "utf-8") ? codeset.size() == 5
                                           : StartsWithFolded(codeset, "utf8") && codeset.size() == 4) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<TerminalColours> TerminalColoursNamed(std::string_view name) {
  if (name == "24bit") return TerminalColours::direct;
  if (name == "256") return TerminalColours::palette256;
  if (name == "16") return TerminalColours::basic16;
  return std::nullopt;
}

TerminalStyle ChooseTerminalStyle(const TerminalEnvironment& environment, std::optional<TerminalColours> forced) {
  TerminalStyle style;
  const std::string& colorTerm = environment.colorTerm;
  const bool direct = (colorTerm.size() == 9 && StartsWithFolded(colorTerm, "truecolor")) ||
                      (colorTerm.size() == 5 && StartsWithFolded(colorTerm, "24bit"));
  // A forced mode wins, then the colorTerm value, then a term such as xterm-256color; 16 colours
  // are the fallback.
  style.colours = forced                                                ? *forced
                  : direct                                              ? TerminalColours::direct
                  : environment.term.find("256col") != std::string::npos ? TerminalColours::palette256
                                                                        : TerminalColours::basic16;
  // The first of these that is set decides alone, as POSIX orders them: LC_ALL=C turns half blocks
  // off even if LANG names UTF-8.
  const std::string& locale = !environment.lcAll.empty()     ? environment.lcAll
                              : !environment.lcCtype.empty() ? environment.lcCtype
                                                             : environment.lang;
  style.halfBlocks = NamesUtf8(locale);
  return style;
}

// Gives each palette entry its code in the mode: the packed RGB value for direct colour, otherwise
// the number of the nearest terminal colour.
PackedColours TerminalCodes(const EightBitPalette& colours, TerminalColours mode) {
  PackedColours codes{};
  for (size_t i = 0; i < colours.size(); ++i) {
    const uint32_t rgb = PackedRgb(colours[i]);
    if (mode == TerminalColours::direct) {
      codes[i] = rgb;
      continue;
    }
    const int first = mode == TerminalColours::palette256 ? 16 : 0, end = mode == TerminalColours::palette256 ? 256 : 16;
    int best = first;
    for (int n = first; n < end; ++n) {
      const uint32_t candidate = mode == TerminalColours::palette256 ? PaletteColour(n) : basicColours[n];
      const uint32_t bestColour = mode == TerminalColours::palette256 ? PaletteColour(best) : basicColours[best];
      // Strictly less, so the lowest number wins a tie.
      if (DistanceSquared(rgb, candidate) < DistanceSquared(rgb, bestColour)) best = n;
    }
    codes[i] = uint32_t(best);
  }
  return codes;
}

TerminalFit FitTerminal(int columns, int rows) {
  TerminalFit fit{.columns = columns, .rows = rows};
  // 320 x 200 shown at 4:3: width / height = 4 / 3 in square half-cells.
  fit.height = std::min(2 * rows, 3 * columns / 4);
  // The + 1 rounds to the nearest width. A terminal of 80 x 24 has 48 half-cells of height, giving
  // width 64, left 8 and top 0; one of 80 x 40 gives height 60, width 80 and top 10.
  fit.width = std::min(columns, (4 * fit.height + 1) / 3);
  fit.left = (columns - fit.width) / 2;
  fit.top = (2 * rows - fit.height) / 2;
  return fit;
}

void TerminalCells::Fit(int columns, int rows) {
  fit_ = FitTerminal(columns, rows);
  // Each half-cell shows the frame pixel at its centre; without half blocks
  // each cell the pixel at its own centre, where its two halves meet.
  sourceX_.assign(size_t(columns), -1);
  // The -1 marks places outside the picture, which Colour paints with code 0.
  sourceY_.assign(size_t(2 * rows), -1);
  cellY_.assign(size_t(rows), -1);
  for (int i = 0; i < fit_.width; ++i) {
    // With a width of 64 the columns show pixels 2, 7, 12 and so on up to 317, so the index stays
    // below 320.
    sourceX_[size_t(fit_.left + i)] = (2 * i + 1) * Frame::width / (2 * fit_.width);
  }
  for (int j = 0; j < fit_.height; ++j) {
    sourceY_[size_t(fit_.top + j)] = (2 * j + 1) * Frame::height / (2 * fit_.height);
  }
  for (int row = 0; row < rows; ++row) {
    const int j = 2 * row + 1 - fit_.top;
    if (j >= 0 && j < fit_.height) cellY_[size_t(row)] = j * Frame::height / fit_.height;
  }
  cells_.assign(size_t(columns) * size_t(rows), Cell{});
  needClear_ = true;
}

// Black in the letterbox, and where the console's text is shown as
// characters instead.
uint32_t TerminalCells::Colour(const Frame& frame, const PackedColours& codes, int x, int y) const {
  if (x < 0 || y < 0 || (y < 8 && x < 8 * int(text_.size()))) return codes[0];
  return codes[frame.pixels[y][x]];
}

TerminalCells::Cell TerminalCells::Wanted(const Frame& frame, const PackedColours& codes, int row,
                                          int column) const {
  const int textColumn = column - fit_.left;
  // Text takes one terminal column per character, whatever the picture's scale, and is cut at the
  // picture's right edge.
  if (row == textRow_ && textColumn >= 0 && textColumn < int(text_.size()) && textColumn < fit_.width) {
    return {codes[textColour_], codes[0], text_[size_t(textColumn)]};
  }
  const int x = sourceX_[size_t(column)];
  // The foreground is fixed at 0 here, so that it cannot make two equal-looking cells differ.
  if (!style_.halfBlocks) return {0, Colour(frame, codes, x, cellY_[size_t(row)]), ' '};
  return {Colour(frame, codes, x, sourceY_[size_t(2 * row)]), Colour(frame, codes, x, sourceY_[size_t(2 * row + 1)]),
          block};
}

// The colours that the cell needs and the terminal has not in force; a
// space shows only its background.
void TerminalCells::AppendColours(const Cell& cell, uint32_t& foreground, uint32_t& background,
                                  std::string& out) const {
  // For a space the foreground is neither sent nor recorded, so the record keeps matching what the
  // terminal has in force.
  const bool newForeground = cell.glyph != ' ' && cell.foreground != foreground;
  const bool newBackground = cell.background != background;
  if (!newForeground && !newBackground) return;
  out += "\x1b[";
  if (newForeground) AppendColour(out, style_.colours, true, cell.foreground);
  if (newForeground && newBackground) out += ';';
  if (newBackground) AppendColour(out, style_.colours, false, cell.background);
  out += 'm';
  if (newForeground) foreground = cell.foreground;
  background = cell.background;
}

void TerminalCells::Encode(const Frame& frame, const PackedColours& codes, std::string& out) {
  // Remembered for Undelivered, which has to know whether the lost output held the clear.
  clearSent_ = needClear_;
  // Attributes are reset first because many terminals clear with the background colour in force.
  if (needClear_) out += "\x1b[0m\x1b[2J";
  needClear_ = false;
  // Wanted and Colour read text_, textColour_ and textRow_, so these must be set before the loop.
  text_ = ReadConsoleRow(frame, 1, textColour_);
  // The first row of cells wholly in the picture.
  textRow_ = (fit_.top + 1) / 2;
  // An odd top leaves a cell half in the letterbox, and the text starts below it: top 5 gives row
  // 3. The -1 matches no row, so no characters are placed.
  if (text_.empty() || fit_.width == 0 || textRow_ >= fit_.rows) textRow_ = -1;
  int atRow = -1, atColumn = -1;  // the cursor, after our last cell
  // Colours are not carried over between calls; the first cell sent states what it needs.
  uint32_t foreground = unknown, background = unknown;
  for (int row = 0; row < fit_.rows; ++row) {
    for (int column = 0; column < fit_.columns; ++column) {
      const Cell wanted = Wanted(frame, codes, row, column);
      Cell& cell = cells_[size_t(row) * size_t(fit_.columns) + size_t(column)];
      if (cell == wanted) continue;
      // Recorded before the output has reached the terminal, which is why a loss must be reported
      // through Undelivered.
      cell = wanted;
      if (row == atRow && column > atColumn) {
        // A short move right over unchanged cells: from column 10 to 14 it is 4.
        out += "\x1b[";
        AppendNumber(out, column - atColumn);
        out += 'C';
      } else if (row != atRow || column != atColumn) {
        // Terminal positions count from 1, so row 0, column 8 is sent as 1;9.
        out += "\x1b[";
        AppendNumber(out, row + 1);
        out += ';';
        AppendNumber(out, column + 1);
        out += 'H';
      }
      AppendColours(cell, foreground, background, out);
      if (cell.glyph == block) {
        out += upperHalfBlock;
      } else {
        out += cell.glyph;
      }
      atRow = row;
      atColumn = column + 1;  // past the last column: unknown (no wrap)
    }
  }
}

void TerminalCells::Undelivered() {
  // Which cells arrived is unknown, so the whole record is reset, and the clear is repeated if the
  // lost output contained it.
  cells_.assign(cells_.size(), Cell{});
  needClear_ = clearSent_;
}

}  // namespace orbeline
