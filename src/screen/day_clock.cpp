/*
 * Wraps whole hundredths at midnight in integers before dividing, so 86400 s after midnight reads
 * 0.
 */
#include "screen/day_clock.h"

#include "arith/extended.h"

namespace orbeline {

float DayClock(int64_t startNanoseconds, int64_t elapsedNanoseconds) {
  constexpr int64_t hundredthsPerDay = 24 * 60 * 60 * 100;
  const int64_t hundredths = (startNanoseconds + elapsedNanoseconds) / 10000000 % hundredthsPerDay;
  return float(Real(X(hundredths) / 100));
}

}  // namespace orbeline
