// The machine's clock and sleep.
#pragma once

namespace orbeline {

// Seconds since local midnight in steps of 1/100 s.
float LocalClock();
void SleepMilliseconds(int milliseconds);

}  // namespace orbeline
