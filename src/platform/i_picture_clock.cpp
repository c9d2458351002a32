/*
 * Keeps time as a whole count of hundredths, so repeated rests add up without rounding drift.
 */
#include "platform/i_picture_clock.h"

#include <algorithm>
#include <cmath>

#include "arith/extended.h"

namespace orbeline {

namespace {
constexpr int64_t hundredthsPerDay = 24 * 60 * 60 * 100;
}

PictureClockPlatform::PictureClockPlatform(float start)
    : start_(int64_t(std::lround(double(start) * 100)) % hundredthsPerDay) {}

float PictureClockPlatform::ReadClock() {
  return float(X((start_ + hundredths_) % hundredthsPerDay) / 100);
}

void PictureClockPlatform::Idle(float seconds) {
  // A rest of 0.025 s gives ceil(2.5) = 3 steps.
  hundredths_ += std::max<int64_t>(1, int64_t(std::ceil(double(seconds) * 100)));
}

}  // namespace orbeline
