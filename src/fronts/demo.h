// The interactive demo: the session stepped to its end.
#pragma once

#include "driver/session.h"

#include "driver/pace.h"
#include "fronts/options.h"

namespace orbeline {

class Platform;

// The demo's session for the options: with several threads the rows go in
// batches of about 1/120 s, so a key and the picture's growth are seen
// within 1/60 s even on a slow machine.
SessionOptions DemoSession(const Options& options);

// Runs the demo on platform; the exit status.
int RunDemo(Platform& platform, const Options& options);

}  // namespace orbeline
