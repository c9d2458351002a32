// Reads the top-left 128 x 128 colour indices of a PCX image into a slot.
#pragma once

#include <string>

#include "texture/textures.h"

namespace orbeline {

// Accepts version 5 or later, run-length encoded, one plane, at most 76,800
// pixels, with a 256-colour palette block at the end. A rejected file throws
// Rejected and writes no texel; missing or unreadable files throw Fault.
void LoadTexture(const std::string& fileName, int slot, Textures& textures);

}  // namespace orbeline
