// The interactive demo: the session stepped to its end.
#pragma once

#include <string>

#include "driver/session.h"

#include "driver/pace.h"
#include "fronts/options.h"

namespace orbeline {

class Platform;

// The demo's session for the options: with several threads the rows go in
// batches of about 1/120 s, so a key and the picture's growth are seen
// within 1/60 s even on a slow machine.
SessionOptions DemoSession(const Options& options);

// A seed as --seed takes it back: the shortest text that reads as the same
// number.
std::string SeedText(double seed);
// The window's title, which names the seed so that a scene can be had again.
std::string WindowTitle(double seed);

// Runs the demo on platform; the exit status. holdRejection: a rejected
// texture map, which ends the run with its one line and no report, waits
// for a key too (where the line is shown in a window that would close).
int RunDemo(Platform& platform, const Options& options, bool holdRejection = false);

}  // namespace orbeline
