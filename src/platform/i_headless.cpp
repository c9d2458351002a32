/*
 * Idles in fixed 5 ms sleeps, whatever duration is passed in.
 */
#include "platform/i_headless.h"

#include "platform/i_clock.h"
#include "platform/i_tty.h"

namespace orbeline {

void NoDisplay::Idle(float) { SleepMilliseconds(5); }

bool NoDisplay::WaitForKey() {
  WaitForTerminalKey();
  return true;
}

}  // namespace orbeline
