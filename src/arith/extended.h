// The working precision of every expression: a 64-bit significand, round to
// nearest even. Operands are widened to X, results are rounded to Real, the
// single precision of every stored real, only where a named value is stored.
#pragma once

#include <cmath>
#include <limits>

// The two types, X and Real, with Sqrt, Atan, Nearest and FloorX for X and
// FloorToInt for Real. The program's are in arith/working_types.h; a build
// outside the program (the operation counts of the time model) puts its own
// header of that name ahead of this folder on its include path.
#include "arith/working_types.h"
