// The 8 x 8 glyphs of the text console: printable ASCII and code 254.
#pragma once

#include <cstdint>

namespace orbeline {

// Eight rows, top first; bit 7 of a row is the leftmost pixel. Characters
// without a glyph draw as a blank cell.
const uint8_t* Glyph(unsigned char code);

}  // namespace orbeline
