// The frame as terminal cells, on the escape sequences themselves: a small
// terminal model replays them, so the cells shown can be compared with the
// frame; later frames send only the cells that changed.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "screen/terminal_cells.h"
#include "sgr_colours.h"

namespace orbeline {
namespace {

// The little a terminal needs to understand of what the encoder sends:
// clearing, cursor moves, colours in 24 bits, of the 256-colour palette and
// of the 16, the upper-half block and ASCII characters. A colour is kept as
// test::ApplySgrColours keeps it.
using test::basic;
using test::palette;
struct TerminalModel {
  struct Cell {
    long upper = -1, lower = -1;  // -1: blank, in the default colours
    char glyph = 0;               // 0: the upper-half block; else the character (lower: its background)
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
      if (bytes[i] >= ' ' && bytes[i] <= '~') {
        if (row >= rows || column >= columns) return why = "a character outside the screen", false;
        cells[size_t(row * columns + column)] = {foreground, background, bytes[i]};
        ++column;
        ++i;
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
          if (!test::ApplySgrColours(p, foreground, background)) return why = "an unknown colour", false;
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

// What the environment says, and --colours over it.
TEST(TerminalStyle, ChosenFromTheEnvironment) {
  using enum TerminalColours;
  const struct {
    TerminalEnvironment environment;
    std::optional<TerminalColours> forced;
    TerminalColours colours;
    bool halfBlocks;
  } cases[] = {
      // COLORTERM, TERM, LC_ALL, LC_CTYPE, LANG
      {{"truecolor", "xterm", "", "", "en_GB.UTF-8"}, {}, direct, true},
      {{"24bit", "dumb", "", "", "C.utf8"}, {}, direct, true},
      {{"TrueColor", "", "", "de_DE.utf-8@euro", ""}, {}, direct, true},
      {{"truecolour", "xterm-256color", "", "", "C.UTF-8"}, {}, palette256, true},
      {{"yes", "screen-256color", "", "", "C.UTF-8"}, {}, palette256, true},
      {{"", "xterm-256color", "", "", "C.UTF-8"}, {}, palette256, true},
      {{"", "xterm", "", "", "C.UTF-8"}, {}, basic16, true},
      {{"", "dumb", "", "", ""}, {}, basic16, false},
      {{"", "", "", "", ""}, {}, basic16, false},
      // The locale: the first of LC_ALL, LC_CTYPE, LANG that is set.
      {{"truecolor", "", "C", "", "en_GB.UTF-8"}, {}, direct, false},
      {{"truecolor", "", "", "POSIX", "en_GB.UTF-8"}, {}, direct, false},
      {{"truecolor", "", "en_US.UTF-8", "C", ""}, {}, direct, true},
      {{"truecolor", "", "", "", "en_GB.ISO-8859-1"}, {}, direct, false},
      {{"truecolor", "", "", "", "en_GB.UTF-16"}, {}, direct, false},
      {{"truecolor", "", "", "", "UTF-8"}, {}, direct, false},  // no codeset part
      // --colours, whatever the terminal says.
      {{"truecolor", "", "", "", "C.UTF-8"}, basic16, basic16, true},
      {{"", "dumb", "", "", ""}, palette256, palette256, false},
      {{"", "xterm", "", "", ""}, direct, direct, false},
  };
  for (const auto& c : cases) {
    const TerminalStyle style = ChooseTerminalStyle(c.environment, c.forced);
    const std::string what = "COLORTERM=" + c.environment.colorTerm + " TERM=" + c.environment.term +
                             " LC_ALL=" + c.environment.lcAll + " LC_CTYPE=" + c.environment.lcCtype +
                             " LANG=" + c.environment.lang;
    EXPECT_EQ(style.colours, c.colours) << what;
    EXPECT_EQ(style.halfBlocks, c.halfBlocks) << what;
  }
  EXPECT_EQ(TerminalColoursNamed("24bit"), direct);
  EXPECT_EQ(TerminalColoursNamed("256"), palette256);
  EXPECT_EQ(TerminalColoursNamed("16"), basic16);
  for (const char* name : {"", "24", "truecolor", "8", "256 "}) EXPECT_EQ(TerminalColoursNamed(name), std::nullopt) << name;
}

// The ramp's colours to the nearest of each set: black to the cube's black
// (16, the palette's first 16 being the user's to set) and the VGA's, a
// light green-grey to the cube and to light grey, a mid grey between the
// cube's levels to the grey ramp.
TEST(TerminalStyle, NearestColoursOfEachSet) {
  EightBitPalette colours{};
  colours[1] = {0xCA, 0xDB, 0xBE};
  colours[2] = {0x76, 0x76, 0x76};  // 118: the greys' 118, between the cube's 95 and 135
  colours[3] = {0xFF, 0xFF, 0xFF};
  colours[4] = {0x10, 0x60, 0x10};  // a dark green
  const PackedColours codes256 = TerminalCodes(colours, TerminalColours::palette256);
  const PackedColours codes16 = TerminalCodes(colours, TerminalColours::basic16);
  const PackedColours direct = TerminalCodes(colours, TerminalColours::direct);
  EXPECT_EQ((std::vector<uint32_t>{codes256[0], codes256[1], codes256[2], codes256[3], codes256[4]}),
            (std::vector<uint32_t>{16, 16 + 36 * 4 + 6 * 4 + 3, 232 + 11, 231, 16 + 6 * 1}));
  EXPECT_EQ((std::vector<uint32_t>{codes16[0], codes16[1], codes16[2], codes16[3], codes16[4]}),
            (std::vector<uint32_t>{0, 7, 8, 15, 2}));
  EXPECT_EQ(direct[1], 0xCADBBEu);
}

// The quarters below a black band of 20 lines, with " 12.5s" printed on
// the console's top row in colour 255, as the frame cycle leaves a picture.
std::unique_ptr<Frame> QuartersWithTime() {
  auto frame = Quarters();
  for (int y = 0; y < 20; ++y) std::memset(frame->pixels[y], 0, Frame::width);
  Console console;
  SetTextColour(console, 255);
  PrintLine(*frame, console, " 12.5s");
  return frame;
}

// In each set of colours, with the half blocks and without: the cells show
// the frame through the codes, the console's top row is characters at the
// picture's top-left, and the glyphs' pixels, which would smear over many
// more cells than the characters take, are left out of the picture.
TEST(TerminalCells, EachStyleShowsThePictureAndTheTimeAsCharacters) {
  using enum TerminalColours;
  const struct {
    TerminalStyle style;
    const char* colourSequence;  // of colour index 1: a foreground with half blocks, else a background
    long code1, black, white;    // indices 1, 0 and 255 as the model keeps them
  } cases[] = {
      {{direct, true}, "38;2;1;1;1", 0x010101, 0, 0xFFFFFF},
      {{palette256, true}, "38;5;101", palette + 101, palette + 100, palette + 99},
      {{basic16, true}, "91", basic + 9, basic + 8, basic + 7},
      {{direct, false}, "48;2;1;1;1", 0x010101, 0, 0xFFFFFF},
      {{basic16, false}, "101", basic + 9, basic + 8, basic + 7},
  };
  const auto frame = QuartersWithTime();
  // 130 x 45 cells: the picture is 120 x 90 half-cells from column 5; the
  // text's 48 pixels span its columns 5..22, the band its cell rows 0..3.
  constexpr int columns = 130, rows = 45, left = 5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colourSequence);
    // Codes: index i is (i + 100) % 256 in the palette, (i + 8) % 16 in the 16, its grey in 24 bits.
    PackedColours codes = Greys();
    for (uint32_t i = 0; i < 256; ++i) {
      if (c.style.colours == palette256) codes[i] = (i + 100) % 256;
      if (c.style.colours == basic16) codes[i] = (i + 8) % 16;
    }
    TerminalCells cells(c.style);
    cells.Fit(columns, rows);
    TerminalModel model(columns, rows);
    std::string out, why;
    cells.Encode(*frame, codes, out);
    ASSERT_TRUE(model.Replay(out, why)) << why;
    const std::string sequence = c.colourSequence;
    EXPECT_TRUE(out.find("[" + sequence + "m") != std::string::npos || out.find("[" + sequence + ";") != std::string::npos ||
                out.find(";" + sequence + "m") != std::string::npos);
    if (!c.style.halfBlocks) {
      EXPECT_EQ(out.find("\u2580"), std::string::npos);
    }
    const auto at = [&](int row, int column) { return model.cells[size_t(row * columns + column)]; };
    std::string text;
    for (int column = left; column < left + 6; ++column) {
      const TerminalModel::Cell cell = at(0, column);
      text += cell.glyph ? cell.glyph : '?';
      EXPECT_EQ(cell.lower, c.black) << column;
      if (cell.glyph != ' ') {
        EXPECT_EQ(cell.upper, c.white) << column;
      }
    }
    EXPECT_EQ(text, " 12.5s");
    for (int row = 0; row < 4; ++row) {
      for (int column = row == 0 ? left + 6 : left; column < left + 20; ++column) {
        EXPECT_EQ(at(row, column).lower, c.black) << row << ", " << column;
        if (c.style.halfBlocks) {
          EXPECT_EQ(at(row, column).upper, c.black) << row << ", " << column;
        }
      }
    }
    // The first quarter below the band, and the letterbox.
    const TerminalModel::Cell picture = at(5, left + 3);
    EXPECT_EQ(c.style.halfBlocks ? picture.upper : picture.lower, c.code1);
    EXPECT_EQ(at(5, 0).lower, c.black);
    // The same frame again sends nothing.
    out.clear();
    cells.Encode(*frame, codes, out);
    EXPECT_EQ(out, "");
  }
}

// The console's top row read back from its pixels: glyphs in one colour on
// colour 0, blanks, up to the first cell that is neither.
TEST(ReadConsoleRow, ReadsBackWhatWasPrinted) {
  const struct {
    std::string printed;
    int colour;
    std::string read;
  } cases[] = {
      {" 3.96s  ", 255, " 3.96s"},
      {"%123.45s", 15, "%123.45s"},
      {"", 255, ""},
      {"  a b", 7, "  a b"},
      {"ab\xFE" "cd", 255, "ab"},  // a glyph that is no ASCII: the reading stops
  };
  for (const auto& c : cases) {
    auto frame = std::make_unique<Frame>();
    Console console;
    ClearScreen(*frame, console);
    SetTextColour(console, c.colour);
    PrintLine(*frame, console, c.printed);
    uint8_t colour = 1;
    EXPECT_EQ(ReadConsoleRow(*frame, 1, colour), c.read) << c.printed;
    EXPECT_EQ(colour, c.read.find_first_not_of(' ') == std::string::npos ? 0 : c.colour) << c.printed;
  }
  // A cell of two colours, or a picture under the text, is no text.
  auto frame = std::make_unique<Frame>();
  Console console;
  ClearScreen(*frame, console);
  SetTextColour(console, 255);
  PrintLine(*frame, console, "12");
  uint8_t colour = 0;
  frame->pixels[0][9] = 3;  // in the "2"'s cell, where its glyph is blank
  EXPECT_EQ(ReadConsoleRow(*frame, 1, colour), "1");
  std::memset(frame->pixels, 7, sizeof frame->pixels);
  EXPECT_EQ(ReadConsoleRow(*frame, 1, colour), "");
}

}  // namespace
}  // namespace orbeline
