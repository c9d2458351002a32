/*
 * Draws console text straight into the frame's pixels, and reads it back from them. PrintLine
 * moves the cursor held in Console, while a scroll moves the whole frame, picture included. The
 * text itself is stored nowhere, so ReadConsoleRow recovers it by comparing cells with the glyphs.
 * FormatSeconds works on decimal digits rather than on the binary value, and PrintFormatted prints
 * its result.
 */
#include "screen/frame.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "screen/font.h"

namespace orbeline {

void ClearScreen(Frame& frame, Console& console) {
  std::memset(frame.pixels, 0, sizeof frame.pixels);
  // The text colour is left as it was.
  SetCursor(console, 1, 1);
}

void SetCursor(Console& console, int row, int column) {
  console.row = row;
  console.column = column;
}

void SetTextColour(Console& console, int colour) { console.colour = uint8_t(colour); }

namespace {

void DrawCell(Frame& frame, int row, int column, unsigned char code, uint8_t colour) {
  const uint8_t* glyph = Glyph(code);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Pixels outside the glyph are set to 0, so a new character wipes the old one.
      PlotPixel(frame, (column - 1) * 8 + x, (row - 1) * 8 + y, glyph[y] & (0x80 >> x) ? colour : 0);
    }
  }
}

// Past the last row the console moves everything up one text row.
void ScrollUp(Frame& frame) {
  // The two ranges overlap, hence memmove.
  std::memmove(frame.pixels[0], frame.pixels[8], sizeof frame.pixels - 8 * Frame::width);
  std::memset(frame.pixels[Frame::height - 8], 0, 8 * Frame::width);
}

}  // namespace

void PrintLine(Frame& frame, Console& console, std::string_view text) {
  for (unsigned char code : text) {
    // The wrap waits for the next character, so a text of exactly 40 characters fills one row and
    // leaves no empty one behind it.
    if (console.column > Console::columns) {
      console.column = 1;
      ++console.row;
    }
    if (console.row > Console::rows) {
      ScrollUp(frame);
      console.row = Console::rows;
    }
    DrawCell(frame, console.row, console.column++, code, console.colour);
  }
  console.column = 1;
  // A line printed on row 25 scrolls at once and ends up on row 24, with the cursor on a blank row
  // 25.
  if (++console.row > Console::rows) {
    ScrollUp(frame);
    console.row = Console::rows;
  }
}

namespace {

// The code whose glyph is in the cell, in colour on 0; ' ' for a blank
// cell, 0 for anything else.
char CellCode(const Frame& frame, int row, int column, uint8_t& colour) {
  uint8_t bits[8];
  for (int y = 0; y < 8; ++y) {
    bits[y] = 0;
    for (int x = 0; x < 8; ++x) {
      const uint8_t pixel = frame.pixels[(row - 1) * 8 + y][(column - 1) * 8 + x];
      if (pixel == 0) continue;
      // A non-zero colour on entry is binding; with 0 the first lit pixel decides. It may have
      // been changed even when 0 is returned.
      if (colour != 0 && pixel != colour) return 0;
      colour = pixel;
      bits[y] |= uint8_t(0x80 >> x);
    }
  }
  bool blank = true;
  for (uint8_t b : bits) blank &= b == 0;
  if (blank) return ' ';
  for (unsigned char code = '!'; code <= '~'; ++code) {
    if (std::memcmp(Glyph(code), bits, sizeof bits) == 0) return char(code);
  }
  return 0;
}

}  // namespace

std::string ReadConsoleRow(const Frame& frame, int row, uint8_t& colour) {
  colour = 0;
  std::string text;
  for (int column = 1; column <= Console::columns; ++column) {
    // A copy, so that a cell that fails to match cannot alter the colour reported.
    uint8_t cellColour = colour;
    const char code = CellCode(frame, row, column, cellColour);
    if (code == 0) break;
    colour = cellColour;
    text += code;
  }
  // For a row of blanks the search gives npos, and npos + 1 is 0, which erases everything.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

namespace {

// The shortest decimal that reads back as value, in positional notation.
std::string ShortestFixed(float value) {
#if defined(__cpp_lib_to_chars)
  char digits[64];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
  return std::string(digits, end);
#else
  // A library without floating-point to_chars (WebAssembly's): the fewest
  // significant digits that read back, then written out in full.
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
  char text[64];
  // Nine significant digits are enough to tell any float from its neighbours.
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(text, sizeof text, "%.*e", precision - 1, value);
    if (std::strtof(text, nullptr) == value) break;
  }
  std::string mantissa(text, std::strchr(text, 'e'));
  const int exponent = std::atoi(std::strchr(text, 'e') + 1);
  const bool negative = mantissa[0] == '-';
  std::string digits;
  for (char c : mantissa) {
    if (c >= '0' && c <= '9') digits += c;
  }
  std::string out;
  if (exponent < 0) {
    // 0.05 is 5e-02: one zero after the point, then the 5.
    out = "0." + std::string(size_t(-exponent - 1), '0') + digits;
  } else if (digits.size() < size_t(exponent) + 1) {
    // Whole digits beyond the shortest ones: as to_chars, the exact value.
    std::snprintf(text, sizeof text, "%.0f", std::fabs(value));
    out = text;
  } else {
    // 12.5 is 1.25e+01: digits 125 are split after the second.
    out = digits.substr(0, size_t(exponent) + 1);
    if (digits.size() > size_t(exponent) + 1) out += "." + digits.substr(size_t(exponent) + 1);
  }
  return (negative ? "-" : "") + out;
#endif
}

}  // namespace

std::string FormatSeconds(float value) {
  // The shortest decimal that reads back as this float, rounded half up
  // (away from zero) to two decimals.
  std::string s = ShortestFixed(value);
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.erase(0, 1);
  size_t point = s.find('.');
  if (point == std::string::npos) s += '.', point = s.size() - 1;
  // Guarantees three decimals to cut from: 7 becomes 7.000.
  s.append(3, '0');
  std::string whole = s.substr(0, point), fraction = s.substr(point + 1, 3);
  std::string number = whole + fraction.substr(0, 2);  // hundredths
  // The third decimal of the shortest form decides. The float nearest 1.005 lies just below it,
  // yet gives 1.01.
  if (fraction[2] >= '5') {
    int i = int(number.size()) - 1;
    for (; i >= 0 && number[i] == '9'; --i) number[i] = '0';
    // When the carry runs off the front a digit is added: 9.996 goes from 999 to 1000, printed as
    // 10.00.
    if (i < 0) number = "1" + number; else ++number[i];
  }
  // -0.001 prints as 0.00, without a sign.
  if (number == std::string(number.size(), '0')) negative = false;
  std::string text = number.substr(0, number.size() - 2);
  const size_t zeros = std::min(text.find_first_not_of('0'), text.size() - 1);  // leading
  text = text.substr(zeros);
  text = (negative ? "-" : "") + text + "." + number.substr(number.size() - 2);
  // 99.99 just fits; 100.00 has six characters and gets the % sign.
  if (text.size() > 5) return "%" + text + "s  ";
  return std::string(5 - text.size(), ' ') + text + "s  ";
}

void PrintFormatted(Frame& frame, Console& console, float value) {
  PrintLine(frame, console, FormatSeconds(value));
}

}  // namespace orbeline
