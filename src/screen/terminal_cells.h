// The frame on a text terminal, as the terminal can show it: in 24-bit
// colour, the 256-colour palette or the 16 basic colours; with the
// upper-half block (foreground the upper line, background the lower), two
// frame lines a cell, or, where the terminal takes no UTF-8, with spaces on
// background colours, one line a cell. The picture keeps the 4:3 shape of a
// VGA monitor, fitted to the terminal's size, and the console's top row (the
// render time) is shown as characters in the picture's top-left cells. Only
// the escape sequences are made here; writing them is the terminal
// back-end's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "palette/ramp_palette.h"
#include "screen/frame.h"

namespace orbeline {

// Where the picture sits on a terminal of columns x rows cells. A cell is
// about twice as tall as wide, so it holds two square half-cells; the
// picture is width x height half-cells, at left, top (in half-cells).
struct TerminalFit {
  int columns = 0, rows = 0;
  int width = 0, height = 0, left = 0, top = 0;
};
TerminalFit FitTerminal(int columns, int rows);

enum class TerminalColours {
  direct,      // 24-bit colour: SGR 38;2;r;g;b
  palette256,  // the 256-colour palette's cube and greys: SGR 38;5;n
  basic16,     // the 16 basic colours: SGR 30-37, 90-97
};
// "24bit", "256", "16".
std::optional<TerminalColours> TerminalColoursNamed(std::string_view name);

struct TerminalStyle {
  TerminalColours colours = TerminalColours::direct;
  bool halfBlocks = true;  // false: ASCII only
};

// What the environment says of the terminal (empty for a variable not set).
struct TerminalEnvironment {
  std::string colorTerm, term, lcAll, lcCtype, lang;
};
// 24-bit colour where COLORTERM is truecolor or 24bit, else the palette
// where TERM names 256 colours, else the 16; forced, if given, instead. Half
// blocks where the locale (the first set of LC_ALL, LC_CTYPE, LANG) is UTF-8.
TerminalStyle ChooseTerminalStyle(const TerminalEnvironment& environment,
                                  std::optional<TerminalColours> forced);

// The code of each colour index as the encoder sends it: 0xRRGGBB in 24-bit
// colour, else the number of the nearest colour of the terminal's set (by
// distance in RGB), found once for the whole ramp.
using PackedColours = std::array<uint32_t, 256>;
PackedColours TerminalCodes(const EightBitPalette& colours, TerminalColours mode);

// What the terminal shows, cell by cell, and what it takes to show a frame.
class TerminalCells {
 public:
  explicit TerminalCells(TerminalStyle style = {}) : style_(style) {}

  // Fitted to columns x rows; nothing is known of the screen, which is
  // cleared before the next cells are drawn.
  void Fit(int columns, int rows);
  // The screen was cleared by other means (entering the alternate screen).
  void Cleared() { needClear_ = false; }

  // Appends to out the escape sequences that bring the terminal from what
  // it shows to frame through codes (TerminalCodes of the style's colours):
  // the clear where one is due, then each cell that differs, reached by the
  // shortest cursor move and drawn with the colours that changed since the
  // last cell. Nothing when no cell differs. The cells count as shown
  // afterwards.
  void Encode(const Frame& frame, const PackedColours& codes, std::string& out);
  // The last encoding did not reach the terminal whole: every cell is drawn
  // again next time, after the clear if it held one.
  void Undelivered();

  const TerminalFit& Fitted() const { return fit_; }

 private:
  static constexpr uint32_t unknown = 0xFFFFFFFFu;  // no colour code: a cell to redraw
  static constexpr char block = 0;                  // the cell shows the upper-half block
  struct Cell {
    uint32_t foreground = unknown, background = unknown;
    char glyph = block;  // else the character, in the foreground colour
    bool operator==(const Cell&) const = default;
  };
  Cell Wanted(const Frame& frame, const PackedColours& codes, int row, int column) const;
  uint32_t Colour(const Frame& frame, const PackedColours& codes, int x, int y) const;
  void AppendColours(const Cell& cell, uint32_t& foreground, uint32_t& background, std::string& out) const;

  TerminalStyle style_;
  TerminalFit fit_;
  std::vector<int> sourceX_, sourceY_;  // the frame pixel of each half-cell; -1: letterbox
  std::vector<int> cellY_;              // without half blocks: the frame line at each cell row's centre
  std::vector<Cell> cells_;
  // This frame's console top row, shown as characters, and where.
  std::string text_;
  uint8_t textColour_ = 0;
  int textRow_ = -1;
  bool needClear_ = true, clearSent_ = false;
};

}  // namespace orbeline
