// The time model of a period PC, whole: the operations of each event, the
// clock counts of each FPU and CPU, and the machines. docs/pace.md gives
// the sources of the clock counts and how the operation counts were made;
// tools/pace measures the operation counts again (its test holds this
// table to a fresh count).
#include "driver/pace.h"

#include <array>
#include <cstdio>

namespace orbeline {

namespace {

// The kinds of floating-point operation, as the counting arithmetic of
// tools/pace counts them.
enum Op { load, store, add, mul, div, sqrt, atan, compare, round, toInteger, opKinds };
static_assert(opKinds == modelOpKinds);

// The mean operations of each kind per event, over 4 seeds x 100 of the
// demo's random scenes with the shipped maps (orbeline-pace-count).
constexpr double eventOps[eventKinds][opKinds] = {
    //                     load   store     add     mul    div   sqrt   atan compare round toInteger
    /* row            */ {  6.00,  8.00,   2.00,   2.00,  0.00, 0.00,  0.00,  0.00, 0.00, 0.00},
    /* span           */ { 57.89, 18.39,  17.28,  12.65,  1.11, 0.74,  0.00,  8.60, 1.74, 1.74},
    /* floorPixel     */ { 83.86, 27.93,  20.93,  16.00,  2.00, 3.00,  0.00, 12.00, 4.00, 3.00},
    /* farFloorPixel  */ { 85.79, 27.89,  21.89,  17.00,  2.00, 3.00,  0.00, 12.00, 3.00, 3.00},
    /* emptyPixel     */ { 29.00, 11.00,   6.00,   6.00,  2.00, 1.00,  0.00,  4.00, 1.00, 1.00},
    /* spherePixel    */ {117.98, 42.94,  31.89,  23.00,  7.00, 4.00,  0.00, 12.10, 2.00, 2.00},
    /* sphereTest     */ { 29.84,  9.80,   7.00,   8.00,  0.00, 1.00,  0.00,  5.92, 0.00, 0.00},
    /* shadowTest     */ { 28.72,  6.72,   9.50,   9.25,  1.00, 0.13,  0.00,  1.42, 0.00, 0.00},
    /* litLamp        */ { 36.61, 10.00,   7.81,  13.55,  3.00, 0.00,  0.00,  1.81, 0.00, 0.00},
    /* mirrorRay      */ { 92.73, 22.36,  31.47,  29.24,  0.00, 1.12,  0.00,  6.45, 0.00, 0.00},
    /* mirrorBounce   */ { 91.72, 32.36,  29.36,  20.00,  6.00, 3.00,  0.00,  4.00, 0.00, 0.00},
    /* textureLookup  */ { 41.83, 11.98,  10.98,   9.00,  2.00, 0.00,  1.00,  3.43, 2.00, 2.00},
};

// The integer instructions of each event, estimated from its steps: loop
// control, calls with their arguments, branches, table and texel
// addressing, the pixel's address and store, the key poll.
constexpr double eventInstructions[eventKinds] = {
    /* row */ 120, /* span */ 60, /* floorPixel */ 90, /* farFloorPixel */ 130,
    /* emptyPixel */ 40, /* spherePixel */ 80, /* sphereTest */ 25, /* shadowTest */ 25,
    /* litLamp */ 25, /* mirrorRay */ 70, /* mirrorBounce */ 40, /* textureLookup */ 50,
};

// Clocks per operation: the middle of each published range, for operands
// at the 64-bit significand the program computes with. compare is FCOM,
// FSTSW AX and SAHF; load is FLD of a single, store FSTP to a single,
// round FRNDINT, toInteger FISTP and the FWAIT before the CPU reads the
// integer (the one wait such code needs). No FXCH: evaluating each
// statement from its loaded operands needs none (the reversed FSUBR and
// FDIVR take the operands in either order).
struct Fpu {
  double clocks[opKinds];
};
//                                load store  add   mul   div  sqrt   atan compare round toInteger
constexpr Fpu i387dx{{ 20,  44, 28.5, 51.5, 89.5, 125.5, 400.5,  40,   73,   87 + 6}};
constexpr Fpu i486fpu{{ 3,   7,  14,   16,   73,    85, 260.5,   9, 25.5,   31 + 2}};
constexpr Fpu pentiumFpu{{1,  2,   3,    3,   39,    70,    95,   9, 14.5,    6 + 2}};

struct Machine {
  const char* name;
  const char* description;
  const Fpu* fpu;          // null: native
  double integerClocks;    // mean clocks of an integer instruction
  double hertz;
};
constexpr Machine machines[] = {
    {"native", "as fast as this machine (the default)", nullptr, 0, 0},
    {"386dx-33", "Intel 386DX with a 387DX coprocessor, 33 MHz", &i387dx, 4.0, 33.33e6},
    {"486dx-33", "Intel 486DX, 33 MHz, its FPU on the chip", &i486fpu, 2.0, 33.33e6},
    {"486dx2-66", "Intel 486DX2, 66 MHz (a 33 MHz bus)", &i486fpu, 2.0, 66.67e6},
    {"pentium-100", "Intel Pentium, 100 MHz", &pentiumFpu, 1.0, 100e6},
};
constexpr int machineCount = int(std::size(machines));

// Clocks of each event on each machine.
constexpr auto eventClocks = [] {
  std::array<std::array<double, eventKinds>, machineCount> clocks{};
  for (int m = 0; m < machineCount; ++m) {
    if (!machines[m].fpu) continue;
    for (int e = 0; e < eventKinds; ++e) {
      double sum = eventInstructions[e] * machines[m].integerClocks;
      for (int k = 0; k < opKinds; ++k) sum += eventOps[e][k] * machines[m].fpu->clocks[k];
      clocks[size_t(m)][size_t(e)] = sum;
    }
  }
  return clocks;
}();

}  // namespace

double ModelEventOps(Event e, int kind) { return eventOps[int(e)][kind]; }

std::optional<Pace> Pace::Named(std::string_view name) {
  for (int m = 0; m < machineCount; ++m) {
    if (name == machines[m].name) return Pace(m);
  }
  return std::nullopt;
}

std::vector<std::string_view> Pace::Names() {
  std::vector<std::string_view> names;
  for (const Machine& m : machines) names.emplace_back(m.name);
  return names;
}

std::string Pace::List() {
  std::string out;
  for (const Machine& m : machines) {
    char line[128];
    std::snprintf(line, sizeof line, "%-12s %s\n", m.name, m.description);
    out += line;
  }
  return out;
}

std::string_view Pace::Name() const { return machines[preset_].name; }

bool Pace::Native() const { return machines[preset_].fpu == nullptr; }

double Pace::RowSeconds(const RowEvents& events) const {
  const Machine& m = machines[preset_];
  if (!m.fpu) return 0;
  double clocks = 0;
  for (int e = 0; e < eventKinds; ++e) clocks += events.count[e] * eventClocks[size_t(preset_)][size_t(e)];
  return clocks / m.hertz;
}

}  // namespace orbeline
