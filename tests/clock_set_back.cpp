// Preloaded into a run of the program: every reading of the wall clock
// after the first is an hour earlier, as when the clock is set back (or
// daylight saving ends) while it runs.
#include <dlfcn.h>
#include <time.h>

#include <atomic>

extern "C" int clock_gettime(clockid_t clock, struct timespec* now) noexcept {
  using Real = int (*)(clockid_t, struct timespec*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "clock_gettime"));
  static std::atomic<int> wallReadings{0};
  const int result = real(clock, now);
  if (result == 0 && clock == CLOCK_REALTIME && wallReadings++ > 0) now->tv_sec -= 3600;
  return result;
}
