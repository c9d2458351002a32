// The frame and its text console: pixels, clearing, printed lines, the
// "##.##s  " picture of the render time, and the console's character set
// in UTF-8.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "screen/code_page_437.h"
#include "screen/font.h"
#include "screen/frame.h"

namespace orbeline {
namespace {

std::unique_ptr<Frame> FrameOf(uint8_t fill) {
  auto frame = std::make_unique<Frame>();
  std::memset(frame->pixels, fill, sizeof frame->pixels);
  return frame;
}

TEST(PlotPixel, StoresTheLowEightBits) {
  auto frame = FrameOf(0);
  PlotPixel(*frame, 5, 7, 0x1FF);
  PlotPixel(*frame, 6, 7, 256);
  PlotPixel(*frame, 7, 7, -1);
  PlotPixel(*frame, 0, 0, 300);
  PlotPixel(*frame, 319, 199, 42);
  EXPECT_EQ(frame->pixels[7][5], 255);
  EXPECT_EQ(frame->pixels[7][6], 0);
  EXPECT_EQ(frame->pixels[7][7], 255);
  EXPECT_EQ(frame->pixels[0][0], 44);
  EXPECT_EQ(frame->pixels[199][319], 42);
}

TEST(PlotPixel, IgnoresPointsOutsideTheFrame) {
  auto frame = FrameOf(9);
  const auto before = FrameOf(9);
  for (auto [x, y] : {std::pair{-1, 0}, {320, 0}, {0, 200}, {0, -1}, {-1000, 5000}, {320, 199}}) {
    PlotPixel(*frame, x, y, 1);
  }
  EXPECT_EQ(std::memcmp(frame->pixels, before->pixels, sizeof frame->pixels), 0);
}

TEST(ClearScreen, ZeroesTheFrameAndHomesTheCursor) {
  auto frame = FrameOf(9);
  Console console;
  SetCursor(console, 7, 12);
  ClearScreen(*frame, console);
  const auto zero = FrameOf(0);
  EXPECT_EQ(std::memcmp(frame->pixels, zero->pixels, sizeof frame->pixels), 0);
  EXPECT_EQ(console.row, 1);
  EXPECT_EQ(console.column, 1);
}

// Each character fills its 8 x 8 cell: glyph pixels in the text colour, the
// rest colour 0; nothing outside the cells changes.
TEST(PrintLine, DrawsCellsAndMovesToTheNextRow) {
  auto frame = FrameOf(9);
  Console console;
  SetCursor(console, 3, 5);
  SetTextColour(console, 200);
  const std::string text = "A!\xFE";
  PrintLine(*frame, console, text);
  EXPECT_EQ(console.row, 4);
  EXPECT_EQ(console.column, 1);

  for (int y = 0; y < Frame::height; ++y) {
    for (int x = 0; x < Frame::width; ++x) {
      const int cell = x / 8 - 4;  // 0-based index into text, for cells on row 3
      if (y / 8 != 2 || cell < 0 || cell >= int(text.size())) {
        ASSERT_EQ(frame->pixels[y][x], 9) << x << " " << y;
        continue;
      }
      const bool ink = Glyph(uint8_t(text[size_t(cell)]))[y % 8] & (0x80 >> (x % 8));
      ASSERT_EQ(frame->pixels[y][x], ink ? 200 : 0) << x << " " << y;
    }
  }
  for (char c : text) {
    int ink = 0;
    for (int y = 0; y < 8; ++y) ink += __builtin_popcount(Glyph(uint8_t(c))[y]);
    EXPECT_GT(ink, 3) << "glyph of code " << int(uint8_t(c)) << " is not blank";
  }

  // The next line starts at column 1 of row 4.
  PrintLine(*frame, console, "A");
  EXPECT_EQ(frame->pixels[3 * 8 + 1][3], Glyph('A')[1] & 0x10 ? 200 : 0);
  EXPECT_EQ(console.row, 5);
}

TEST(FormatSeconds, Picture) {
  const std::pair<float, const char*> cases[] = {
      {3.274f, " 3.27s  "},
      {123.4f, "%123.40s  "},
      {0.5f, " 0.50s  "},
      {0.0f, " 0.00s  "},
      {0.125f, " 0.13s  "},  // a final 5 rounds up (the value is exact in binary)
      {0.375f, " 0.38s  "},
      {12.345f, "12.35s  "},
      {9.999f, "10.00s  "},
      {99.99f, "99.99s  "},
      {99.999f, "%100.00s  "},
      {1234.5f, "%1234.50s  "},
      {-1.5f, "-1.50s  "},
      {-9.5f, "-9.50s  "},
      {-12.5f, "%-12.50s  "},  // the minus sign takes a digit position
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(FormatSeconds(value), expected) << value;
}

TEST(PrintFormatted, PrintsThePictureAsALine) {
  auto printed = FrameOf(0), expected = FrameOf(0);
  Console a, b;
  SetTextColour(a, 255);
  SetTextColour(b, 255);
  PrintFormatted(*printed, a, 3.274f);
  PrintLine(*expected, b, " 3.27s  ");
  EXPECT_EQ(std::memcmp(printed->pixels, expected->pixels, sizeof printed->pixels), 0);
  EXPECT_EQ(a.row, 2);
  EXPECT_EQ(a.column, 1);
}

// ASCII as it is, the upper half as its code page 437 characters: one,
// two or three bytes of UTF-8.
TEST(CodePage437, InUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {" \xFE jupiter...", " \u25A0 jupiter..."},  // the banner's square
      {"\t~\x7F", "\t~\x7F"},                     // control codes kept
      {"\x80\x81\x9B\x9F", "\u00C7\u00FC\u00A2\u0192"},
      {"\xB0\xC9\xCD\xBB\xDB", "\u2591\u2554\u2550\u2557\u2588"},
      {"\xE0\xE1\xE3\xF1\xFB\xFD", "\u03B1\u00DF\u03C0\u00B1\u221A\u00B2"},
      {"\xFF", "\u00A0"},
      {"", ""},
  };
  for (const auto& [text, utf8] : cases) EXPECT_EQ(Utf8FromCodePage437(text), utf8) << text;
  // Every byte of the upper half is a character of its own, none the same.
  std::set<std::string> upper;
  for (int code = 0x80; code <= 0xFF; ++code) upper.insert(Utf8FromCodePage437(std::string(1, char(code))));
  EXPECT_EQ(upper.size(), 128u);
}

}  // namespace
}  // namespace orbeline
