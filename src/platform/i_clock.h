// The machine's clock and sleep.
#pragma once

#include <cstdint>

namespace orbeline {

// Seconds since local midnight in steps of 1/100 s, 0 again at midnight.
// Counted on a steady clock from the local time at start-up, so setting the
// wall clock or a daylight-saving change moves neither a measured time nor
// a pause.
float LocalClock();

// The reading startNanoseconds after local midnight plus elapsedNanoseconds.
float DayClock(int64_t startNanoseconds, int64_t elapsedNanoseconds);

void SleepMilliseconds(int milliseconds);

}  // namespace orbeline
