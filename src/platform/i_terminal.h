// The demo in a text terminal: the frame drawn in character cells (see
// screen/terminal_cells.h) in the alternate screen, re-fitted when the
// terminal is resized; the keys read raw from stdin.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace orbeline {

// Always succeeds: the output goes to stdout, the keys come from stdin.
std::unique_ptr<Display> OpenTerminal();

}  // namespace orbeline
