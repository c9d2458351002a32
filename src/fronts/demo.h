// The interactive demo: start-up, then the frame cycle until a key.
#pragma once

#include "fronts/options.h"

namespace orbeline {

class Platform;

// Runs the demo on platform; the exit status.
int RunDemo(Platform& platform, const Options& options);

}  // namespace orbeline
