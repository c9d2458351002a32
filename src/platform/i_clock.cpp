/*
 * Gives the time of day as one reading of local time plus the steady time elapsed since. That
 * reading is taken once and shared by all later ones.
 */
#include "platform/i_clock.h"

#include <chrono>
#include <cstdint>
#include <ctime>

#include "screen/day_clock.h"

namespace orbeline {

namespace {

struct Anchor {
  int64_t sinceMidnight;  // nanoseconds after local midnight
  std::chrono::steady_clock::time_point steady;
};

const Anchor& StartUpAnchor() {
  static const Anchor anchor = [] {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // Read right after the wall clock, before the conversion to local time, so that the
    // conversion's own duration does not shift the anchor.
    const auto steady = std::chrono::steady_clock::now();
    std::tm local;
    localtime_r(&now.tv_sec, &local);
    const int64_t seconds = (local.tm_hour * 60L + local.tm_min) * 60L + local.tm_sec;
    return Anchor{seconds * 1000000000 + now.tv_nsec, steady};
  }();
  return anchor;
}

// Anchored as the program starts, not at its first reading.
[[maybe_unused]] const Anchor& startUp = StartUpAnchor();

}  // namespace

float SteadyClock::ReadClock() {
  const Anchor& anchor = StartUpAnchor();
  const auto elapsed = std::chrono::steady_clock::now() - anchor.steady;
  return DayClock(anchor.sinceMidnight,
                  std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
}

void SleepMilliseconds(int milliseconds) {
  timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // A signal can end nanosleep early; it then leaves the unslept time in pause, and the loop
  // sleeps just that.
  while (nanosleep(&pause, &pause) != 0) {
  }
}

}  // namespace orbeline
