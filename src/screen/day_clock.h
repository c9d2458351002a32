// The clock the render time is read from: seconds since local midnight in
// steps of 1/100 s, 0 again at midnight.
#pragma once

#include <cstdint>

namespace orbeline {

// The reading startNanoseconds after local midnight plus elapsedNanoseconds
// (a steady count, so a change of the wall clock moves no reading).
float DayClock(int64_t startNanoseconds, int64_t elapsedNanoseconds);

}  // namespace orbeline
