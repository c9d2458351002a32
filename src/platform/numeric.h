// Real-to-integer conversions (nearest, halves to even) and Floor.
#pragma once

#include <cstdint>
#include <string>

#include "geometry/extended.h"

namespace orbeline {

// Nearest integer of v, a tie to the even one; "Overflow" outside int16.
int16_t RoundToInteger(X v, const char* where = "RoundToInteger");
// Nearest integer of v, a tie to the even one; "Overflow" outside int32.
int32_t RoundToLong(X v, const char* where = "RoundToLong");
// Largest whole number not above v.
inline X Floor(X v) { return FloorX(v); }

// Raises "Overflow" or "Division by zero" when the arithmetic since the last
// call overflowed or divided by zero, then clears those flags.
void CheckArithmetic(const char* where);
void ClearArithmetic();

}  // namespace orbeline
