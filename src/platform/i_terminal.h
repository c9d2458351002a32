// The demo in a text terminal: each character cell shows two frame lines
// with the upper-half block (foreground the upper, background the lower) in
// 24-bit colour, the picture kept at the 4:3 shape of a VGA monitor and
// fitted to the terminal's size, re-fitted when the terminal is resized.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace orbeline {

// Where the picture sits on a terminal of columns x rows cells. A cell is
// about twice as tall as wide, so it holds two square half-cells; the
// picture is width x height half-cells, at left, top (in half-cells).
struct TerminalFit {
  int columns = 0, rows = 0;
  int width = 0, height = 0, left = 0, top = 0;
};
TerminalFit FitTerminal(int columns, int rows);

// Always succeeds: the output goes to stdout, the keys come from stdin.
std::unique_ptr<Platform> OpenTerminalPlatform();

}  // namespace orbeline
