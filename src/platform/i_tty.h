// The terminal on stdin: one key in raw mode, for the fatal error report.
#pragma once

namespace orbeline {

// Waits for one key when stdin is a terminal (raw mode, restored after);
// returns at once otherwise, or when an end signal arrives.
void WaitForTerminalKey();

}  // namespace orbeline
