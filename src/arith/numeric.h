// Real-to-integer conversions (nearest, halves to even) and Floor.
#pragma once

#include <cstdint>
#include <string>

#include "arith/extended.h"

namespace orbeline {

[[noreturn]] void ConversionOverflow(const char* where);

// Nearest integer of v, a tie to the even one; "Overflow" outside int16.
inline int16_t RoundToInteger(X v, const char* where = "RoundToInteger") {
  const X n = Nearest(v);
  if (!(n >= -32768 && n <= 32767)) ConversionOverflow(where);
  return int16_t(n);
}

// Nearest integer of v, a tie to the even one; "Overflow" outside int32.
inline int32_t RoundToLong(X v, const char* where = "RoundToLong") {
  const X n = Nearest(v);
  if (!(n >= -2147483648.0L && n <= 2147483647.0L)) ConversionOverflow(where);
  return int32_t(n);
}
// Largest whole number not above v.
inline X Floor(X v) { return FloorX(v); }

// Raises "Overflow" or "Division by zero" when the arithmetic since the last
// call overflowed or divided by zero, then clears those flags.
void CheckArithmetic(const char* where);
void ClearArithmetic();

}  // namespace orbeline
