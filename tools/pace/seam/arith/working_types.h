// The counting build's working types: this folder stands ahead of the
// program's sources on that build's include path, so the layers compiled
// again for it take the counting X and Real in place of the program's.
#pragma once

#include "counted_arithmetic.h"
