#include "platform/numeric.h"

#include <cfenv>

#include "platform/fault.h"

namespace orbeline {

int16_t RoundToInteger(X v, const char* where) {
  X n = Nearest(v);
  if (!(n >= -32768 && n <= 32767)) throw Fault("Overflow", where);
  return int16_t(n);
}

int32_t RoundToLong(X v, const char* where) {
  X n = Nearest(v);
  if (!(n >= -2147483648.0L && n <= 2147483647.0L)) throw Fault("Overflow", where);
  return int32_t(n);
}

void ClearArithmetic() { std::feclearexcept(FE_OVERFLOW | FE_DIVBYZERO); }

void CheckArithmetic(const char* where) {
  int raised = std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO);
  ClearArithmetic();
  if (raised & FE_DIVBYZERO) throw Fault("Division by zero", where);
  if (raised & FE_OVERFLOW) throw Fault("Overflow", where);
}

}  // namespace orbeline
