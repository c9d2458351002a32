/*
 * Records the end signals in one flag that is never cleared.
 */
#include "platform/i_signal.h"

#include <csignal>

namespace orbeline {

namespace {
volatile std::sig_atomic_t endRequested = 0;
void OnEndSignal(int) { endRequested = 1; }
}  // namespace

void CatchEndSignals() {
  struct sigaction action = {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  // Without SA_RESTART, a blocked read or poll returns EINTR and its caller can check the flag.
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

bool EndSignalled() { return endRequested != 0; }

}  // namespace orbeline
