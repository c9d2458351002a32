// The program's own icon, the installed 64-pixel PNG, built into the program
// for its window.
#pragma once

#include <cstddef>

namespace orbeline {

extern const unsigned char windowIconPng[];
extern const size_t windowIconPngSize;

}  // namespace orbeline
