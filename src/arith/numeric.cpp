#include "arith/numeric.h"

#include <cfenv>

#include "base/fault.h"

namespace orbeline {

void ConversionOverflow(const char* where) { throw Fault("Overflow", where); }

#ifdef ORBELINE_SOFT_EXTENDED
// The soft type's sticky flags stand for the unit's.
void ClearArithmetic() { softFlags &= ~(softOverflow | softDivisionByZero); }

void CheckArithmetic(const char* where) {
  const unsigned raised = softFlags;
  ClearArithmetic();
  if (raised & softDivisionByZero) throw Fault("Division by zero", where);
  if (raised & softOverflow) throw Fault("Overflow", where);
}
#else
void ClearArithmetic() { std::feclearexcept(FE_OVERFLOW | FE_DIVBYZERO); }

void CheckArithmetic(const char* where) {
  int raised = std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO);
  ClearArithmetic();
  if (raised & FE_DIVBYZERO) throw Fault("Division by zero", where);
  if (raised & FE_OVERFLOW) throw Fault("Overflow", where);
}
#endif

}  // namespace orbeline
