#include "arith/numeric.h"

#include <cfenv>

#include "base/fault.h"

#if defined(ORBELINE_SOFT_EXTENDED)
#include "arith/extended_soft.h"
#endif

namespace orbeline {

void ConversionOverflow(const char* where) { throw Fault("Overflow", where); }

namespace {

// The machine's own flags, which its float and double operations raise
// whichever type the working precision is; WebAssembly has none.
#if defined(FE_OVERFLOW) && defined(FE_DIVBYZERO)
constexpr int machineFlags = FE_OVERFLOW | FE_DIVBYZERO;
bool MachineOverflow(int raised) { return raised & FE_OVERFLOW; }
bool MachineDivisionByZero(int raised) { return raised & FE_DIVBYZERO; }
int RaisedMachineFlags() { return std::fetestexcept(machineFlags); }
// Clearing writes the whole x87 environment back, dear beside testing, and
// the flags are almost never up.
void ClearMachineFlags() {
  if (std::fetestexcept(machineFlags) != 0) std::feclearexcept(machineFlags);
}
#else
bool MachineOverflow(int) { return false; }
bool MachineDivisionByZero(int) { return false; }
int RaisedMachineFlags() { return 0; }
void ClearMachineFlags() {}
#endif

}  // namespace

#if defined(ORBELINE_SOFT_EXTENDED)
// The soft type's sticky flags stand for the x87 unit's (a counting build
// brings its own type, and has only the machine's flags).
void ClearArithmetic() {
  if constexpr (softFlagsInUse) softFlags &= ~(softOverflow | softDivisionByZero);
  ClearMachineFlags();
}

void CheckArithmetic(const char* where) {
  const unsigned soft = softFlagsInUse ? unsigned(softFlags) : 0u;
  const int raised = RaisedMachineFlags();
  ClearArithmetic();
  if ((soft & softDivisionByZero) || MachineDivisionByZero(raised)) throw Fault("Division by zero", where);
  if ((soft & softOverflow) || MachineOverflow(raised)) throw Fault("Overflow", where);
}
#else
// On x86-64 the flags hold both the x87 unit's and the SSE unit's.
void ClearArithmetic() { ClearMachineFlags(); }

void CheckArithmetic(const char* where) {
  const int raised = RaisedMachineFlags();
  ClearArithmetic();
  if (MachineDivisionByZero(raised)) throw Fault("Division by zero", where);
  if (MachineOverflow(raised)) throw Fault("Overflow", where);
}
#endif

}  // namespace orbeline
