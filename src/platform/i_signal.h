// Ctrl-C and SIGTERM end the demo as a key does: the handler only raises a
// flag that the key polls read.
#pragma once

namespace orbeline {

void CatchEndSignals();
bool EndSignalled();

}  // namespace orbeline
