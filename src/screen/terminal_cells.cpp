#include "screen/terminal_cells.h"

#include <algorithm>
#include <string_view>

namespace orbeline {

namespace {

constexpr std::string_view upperHalfBlock = "\u2580";

void AppendNumber(std::string& out, int value) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = char('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n > 0) out += digits[--n];
}

void AppendColour(std::string& out, uint32_t rgb) {
  AppendNumber(out, int(rgb >> 16 & 0xFF));
  out += ';';
  AppendNumber(out, int(rgb >> 8 & 0xFF));
  out += ';';
  AppendNumber(out, int(rgb & 0xFF));
}

}  // namespace

TerminalFit FitTerminal(int columns, int rows) {
  TerminalFit fit{.columns = columns, .rows = rows};
  // 320 x 200 shown at 4:3: width / height = 4 / 3 in square half-cells.
  fit.height = std::min(2 * rows, 3 * columns / 4);
  fit.width = std::min(columns, (4 * fit.height + 1) / 3);
  fit.left = (columns - fit.width) / 2;
  fit.top = (2 * rows - fit.height) / 2;
  return fit;
}

void TerminalCells::Fit(int columns, int rows) {
  fit_ = FitTerminal(columns, rows);
  // Each half-cell shows the frame pixel at its centre.
  sourceX_.assign(size_t(columns), -1);
  sourceY_.assign(size_t(2 * rows), -1);
  for (int i = 0; i < fit_.width; ++i) {
    sourceX_[size_t(fit_.left + i)] = (2 * i + 1) * Frame::width / (2 * fit_.width);
  }
  for (int j = 0; j < fit_.height; ++j) {
    sourceY_[size_t(fit_.top + j)] = (2 * j + 1) * Frame::height / (2 * fit_.height);
  }
  cells_.assign(size_t(columns) * size_t(rows), Cell{});
  needClear_ = true;
}

uint32_t TerminalCells::Colour(const Frame& frame, const PackedColours& colours, int column,
                               int halfRow) const {
  const int x = sourceX_[size_t(column)], y = sourceY_[size_t(halfRow)];
  return x < 0 || y < 0 ? 0 : colours[frame.pixels[y][x]];
}

void TerminalCells::Encode(const Frame& frame, const PackedColours& colours, std::string& out) {
  clearSent_ = needClear_;
  if (needClear_) out += "\x1b[0m\x1b[2J";
  needClear_ = false;
  int atRow = -1, atColumn = -1;  // the cursor, after our last cell
  uint32_t foreground = unknown, background = unknown;
  for (int row = 0; row < fit_.rows; ++row) {
    for (int column = 0; column < fit_.columns; ++column) {
      const uint32_t upper = Colour(frame, colours, column, 2 * row);
      const uint32_t lower = Colour(frame, colours, column, 2 * row + 1);
      Cell& cell = cells_[size_t(row) * size_t(fit_.columns) + size_t(column)];
      if (cell.upper == upper && cell.lower == lower) continue;
      cell = {upper, lower};
      if (row == atRow && column > atColumn) {
        out += "\x1b[";
        AppendNumber(out, column - atColumn);
        out += 'C';
      } else if (row != atRow || column != atColumn) {
        out += "\x1b[";
        AppendNumber(out, row + 1);
        out += ';';
        AppendNumber(out, column + 1);
        out += 'H';
      }
      if (upper != foreground || lower != background) {
        out += "\x1b[";
        if (upper != foreground) {
          out += "38;2;";
          AppendColour(out, upper);
        }
        if (lower != background) {
          if (upper != foreground) out += ';';
          out += "48;2;";
          AppendColour(out, lower);
        }
        out += 'm';
        foreground = upper;
        background = lower;
      }
      out += upperHalfBlock;
      atRow = row;
      atColumn = column + 1;  // past the last column: unknown (no wrap)
    }
  }
}

void TerminalCells::Undelivered() {
  cells_.assign(cells_.size(), Cell{});
  needClear_ = clearSent_;
}

}  // namespace orbeline
