// The demo in a text terminal: the frame drawn in character cells (see
// screen/terminal_cells.h) in the alternate screen, re-fitted when the
// terminal is resized; the keys read raw from stdin.
#pragma once

#include <memory>
#include <optional>

#include "platform/platform.h"
#include "screen/terminal_cells.h"

namespace orbeline {

// What this process's environment says the terminal shows, its colours
// forced if given.
TerminalStyle TerminalStyleHere(std::optional<TerminalColours> forced);

// Always succeeds: the output goes to stdout, the keys come from stdin.
// forced: the colours to use, whatever the environment says.
std::unique_ptr<Display> OpenTerminal(std::optional<TerminalColours> forced = std::nullopt);

}  // namespace orbeline
