// The order in which threads take the rows of a frame.
#pragma once

#include <cstdint>

#include "render/world.h"

namespace orbeline {

// Rows first..first+count-1 by their expected cost, dearest first (rows
// that cut spheres widely shade many sphere pixels): threads that take rows
// in this order finish together.
void OrderRowsByCost(const World& world, int first, int count, int16_t* order);

}  // namespace orbeline
