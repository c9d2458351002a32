/*
 * Turns the sticky overflow and divide-by-zero flags of the floating-point environment into faults
 * that name the step.
 */
#include "platform/numeric.h"

#include <cfenv>

#include "platform/fault.h"

namespace orbeline {

void ConversionOverflow(const char* where) { throw Fault("Overflow", where); }

void ClearArithmetic() { std::feclearexcept(FE_OVERFLOW | FE_DIVBYZERO); }

void CheckArithmetic(const char* where) {
  int raised = std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO);
  // Clearing before either throw keeps a caught fault from being raised again.
  ClearArithmetic();
  if (raised & FE_DIVBYZERO) throw Fault("Division by zero", where);
  if (raised & FE_OVERFLOW) throw Fault("Overflow", where);
}

}  // namespace orbeline
