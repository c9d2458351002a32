// The frame on a text terminal: each character cell shows two frame lines
// with the upper-half block (foreground the upper, background the lower) in
// 24-bit colour, the picture kept at the 4:3 shape of a VGA monitor and
// fitted to the terminal's size. Only the escape sequences are made here;
// writing them is the terminal back-end's.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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

// 0xRRGGBB for each colour index.
using PackedColours = std::array<uint32_t, 256>;

// What the terminal shows, cell by cell, and what it takes to show a frame.
class TerminalCells {
 public:
  // Fitted to columns x rows; nothing is known of the screen, which is
  // cleared before the next cells are drawn.
  void Fit(int columns, int rows);
  // The screen was cleared by other means (entering the alternate screen).
  void Cleared() { needClear_ = false; }

  // Appends to out the escape sequences that bring the terminal from what
  // it shows to frame through colours: the clear where one is due, then each
  // cell that differs, reached by the shortest cursor move and drawn with
  // the colours that changed since the last cell. Nothing when no cell
  // differs. The cells count as shown afterwards.
  void Encode(const Frame& frame, const PackedColours& colours, std::string& out);
  // The last encoding did not reach the terminal whole: every cell is drawn
  // again next time, after the clear if it held one.
  void Undelivered();

  const TerminalFit& Fitted() const { return fit_; }

 private:
  static constexpr uint32_t unknown = 0xFFFFFFFFu;  // no 24-bit colour: a cell to redraw
  struct Cell {
    uint32_t upper = unknown, lower = unknown;
  };
  uint32_t Colour(const Frame& frame, const PackedColours& colours, int column, int halfRow) const;

  TerminalFit fit_;
  std::vector<int> sourceX_, sourceY_;  // the frame pixel of each half-cell; -1: letterbox
  std::vector<Cell> cells_;
  bool needClear_ = true, clearSent_ = false;
};

}  // namespace orbeline
