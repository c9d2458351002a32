// The frame as terminal cells, on the escape sequences themselves: a small
// terminal model replays them, so the cells shown can be compared with the
// frame; later frames send only the cells that changed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "screen/terminal_cells.h"

namespace orbeline {
namespace {

// The little a terminal needs to understand of what the encoder sends:
// clearing, cursor moves, 24-bit colours, the upper-half block.
struct TerminalModel {
  struct Cell {
    long upper = -1, lower = -1;  // -1: blank, in the default colours
  };
  TerminalModel(int width, int height) : columns(width), rows(height), cells(size_t(width * height)) {}

  // Replays bytes; false with why at the first thing it does not know.
  bool Replay(const std::string& bytes, std::string& why) {
    for (size_t i = 0; i < bytes.size();) {
      if (bytes.compare(i, 3, "\u2580") == 0) {
        if (row >= rows || column >= columns) return why = "a block outside the screen", false;
        cells[size_t(row * columns + column)] = {foreground, background};
        ++column;
        i += 3;
        continue;
      }
      if (bytes.compare(i, 2, "\x1b[") != 0) return why = "unknown byte at " + std::to_string(i), false;
      const size_t end = bytes.find_first_of("HCmJ", i + 2);
      if (end == std::string::npos) return why = "an unfinished sequence", false;
      std::vector<long> p;
      for (size_t at = i + 2; at < end;) {
        const size_t semi = std::min(bytes.find(';', at), end);
        p.push_back(std::stol(bytes.substr(at, semi - at)));
        at = semi + 1;
      }
      switch (bytes[end]) {
        case 'H':
          row = int(p.at(0)) - 1, column = int(p.at(1)) - 1;
          break;
        case 'C':
          column += int(p.at(0));
          break;
        case 'J':
          if (p != std::vector<long>{2}) return why = "a partial clear", false;
          cells.assign(cells.size(), Cell{});
          break;
        case 'm':
          for (size_t k = 0; k < p.size(); ++k) {
            if (p[k] == 0) {
              foreground = background = -1;
            } else if ((p[k] == 38 || p[k] == 48) && k + 4 < p.size() && p[k + 1] == 2) {
              (p[k] == 38 ? foreground : background) = p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4];
              k += 4;
            } else {
              return why = "an unknown colour", false;
            }
          }
          break;
      }
      i = end + 1;
    }
    return true;
  }

  int columns, rows, row = 0, column = 0;
  long foreground = -1, background = -1;
  std::vector<Cell> cells;
};

// Colour index i as the grey 0xiiiiii.
PackedColours Greys() {
  PackedColours colours;
  for (uint32_t i = 0; i < 256; ++i) colours[i] = i * 0x010101u;
  return colours;
}

// The frame in four quarters of colours 1, 2 (top) and 3, 4 (bottom).
std::unique_ptr<Frame> Quarters() {
  auto frame = std::make_unique<Frame>();
  for (int y = 0; y < Frame::height; ++y) {
    for (int x = 0; x < Frame::width; ++x) frame->pixels[y][x] = uint8_t((y < 100 ? 1 : 3) + (x < 160 ? 0 : 1));
  }
  return frame;
}

// The cells as rows of "upper/lower" colour indices, "." for black.
std::vector<std::string> Shown(const TerminalModel& model) {
  std::vector<std::string> lines;
  for (int row = 0; row < model.rows; ++row) {
    std::string line;
    for (int column = 0; column < model.columns; ++column) {
      const TerminalModel::Cell& cell = model.cells[size_t(row * model.columns + column)];
      auto index = [](long colour) { return colour < 0 ? '?' : colour == 0 ? '.' : char('0' + (colour & 0xFF)); };
      line += std::string(1, index(cell.upper)) + index(cell.lower) + " ";
    }
    lines.push_back(line);
  }
  return lines;
}

// 12 x 3 cells hold the picture as 8 x 6 half-cells, two black columns of
// letterbox either side; each half-cell is the pixel at its centre.
TEST(TerminalCells, ShowTheFrameAtFourByThreeWithBlackBars) {
  TerminalCells cells;
  cells.Fit(12, 3);
  TerminalModel model(12, 3);
  std::string out, why;
  cells.Encode(*Quarters(), Greys(), out);
  ASSERT_TRUE(model.Replay(out, why)) << why;
  EXPECT_TRUE(out.starts_with("\x1b[0m\x1b[2J\x1b[1;1H"));
  const std::vector<std::string> expected = {
      ".. .. 11 11 11 11 22 22 22 22 .. .. ",
      ".. .. 13 13 13 13 24 24 24 24 .. .. ",
      ".. .. 33 33 33 33 44 44 44 44 .. .. ",
  };
  EXPECT_EQ(Shown(model), expected);
}

// A frame like the last sends nothing; a changed pixel at a half-cell's
// centre sends that cell alone, reached by a cursor jump, and a second one
// further along the row by a move forward; a colour is sent only when it
// changes.
TEST(TerminalCells, SendOnlyTheCellsThatChanged) {
  TerminalCells cells;
  cells.Fit(8, 3);
  TerminalModel model(8, 3);
  auto frame = Quarters();
  const PackedColours colours = Greys();
  std::string out, why;
  cells.Encode(*frame, colours, out);
  ASSERT_TRUE(model.Replay(out, why)) << why;

  out.clear();
  cells.Encode(*frame, colours, out);
  EXPECT_EQ(out, "");

  // Half-cell centres: x = 20 + 40 i; y = 16 (upper half of row 1), 50 (its lower half).
  frame->pixels[50][60] = 9;
  frame->pixels[50][180] = 9;
  frame->pixels[16][180] = 9;
  cells.Encode(*frame, colours, out);
  EXPECT_EQ(out, "\x1b[1;2H\x1b[38;2;1;1;1;48;2;9;9;9m\u2580\x1b[2C\x1b[38;2;9;9;9m\u2580");
  ASSERT_TRUE(model.Replay(out, why)) << why;
  EXPECT_EQ(Shown(model)[0], "11 19 11 11 99 22 22 22 ");
}

// A write that did not finish leaves the terminal unknown: everything is
// drawn again, after the clear where the lost write held it. A new fit
// clears again, unless the screen was cleared by other means.
TEST(TerminalCells, DrawEverythingAgainAfterALostWriteOrANewFit) {
  const auto frame = Quarters();
  const PackedColours colours = Greys();
  const auto blocks = [](const std::string& out) {
    int n = 0;
    for (size_t at = 0; (at = out.find("\u2580", at)) != std::string::npos; at += 3) ++n;
    return n;
  };
  struct Case {
    const char* name;
    bool clearedFirst, lose;
    bool clearAgain;
    int blocksAgain;
  } const cases[] = {
      {"delivered", false, false, false, 0},
      {"lost with its clear", false, true, true, 24},
      {"screen cleared by other means, then lost", true, true, false, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalCells cells;
    cells.Fit(8, 3);
    if (c.clearedFirst) cells.Cleared();
    std::string out;
    cells.Encode(*frame, colours, out);
    EXPECT_EQ(out.starts_with("\x1b[0m\x1b[2J"), !c.clearedFirst);
    EXPECT_EQ(blocks(out), 24);
    if (c.lose) cells.Undelivered();
    out.clear();
    cells.Encode(*frame, colours, out);
    EXPECT_EQ(out.starts_with("\x1b[0m\x1b[2J"), c.clearAgain);
    EXPECT_EQ(blocks(out), c.blocksAgain);
  }
  TerminalCells cells;
  cells.Fit(8, 3);
  std::string out;
  cells.Encode(*frame, colours, out);
  cells.Fit(9, 3);
  out.clear();
  cells.Encode(*frame, colours, out);
  EXPECT_TRUE(out.starts_with("\x1b[0m\x1b[2J"));
  EXPECT_EQ(blocks(out), 27);
}

}  // namespace
}  // namespace orbeline
