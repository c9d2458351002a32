// Runs without a display: pictures to files, and the benchmark.
#pragma once

#include <memory>

#include "driver/start_up.h"
#include "fronts/options.h"

namespace orbeline {

int RunFrames(const Options& options);
int RunScene(const Options& options);
int RunBench(const Options& options);

// At a period pace (not native).
bool Paced(const Options& options);

}  // namespace orbeline
