// The interactive demo: start-up, then the frame cycle until a key.
#pragma once

#include <optional>

#include "driver/pace.h"
#include "fronts/options.h"

namespace orbeline {

class Platform;
struct Demo;

// Runs the demo on platform; the exit status.
int RunDemo(Platform& platform, const Options& options);

// The frame cycle of a demo that is started (in graphics mode), until a
// key or a fault, which is reported on the frame; the exit status.
int RunFrameCycle(Platform& platform, Demo& demo, int threads, std::optional<Pace> pace = std::nullopt);

}  // namespace orbeline
