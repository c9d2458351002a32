// The machine's clock and sleep.
#pragma once

#include "platform/platform.h"

namespace orbeline {

// The time of day counted on a steady clock from the local time at
// start-up, so setting the wall clock or a daylight-saving change moves
// neither a measured time nor a pause.
class SteadyClock final : public Clock {
 public:
  float ReadClock() override;
};

void SleepMilliseconds(int milliseconds);

}  // namespace orbeline
