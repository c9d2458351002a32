/*
 * Switches stdin to unbuffered, unechoed input, polls until a byte or an end signal comes, then
 * puts the saved settings back.
 */
#include "platform/i_tty.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/i_signal.h"

namespace orbeline {

void WaitForTerminalKey() {
  if (!isatty(STDIN_FILENO)) return;
  termios saved;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  for (;;) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (EndSignalled()) break;
    // The 100 ms limit brings the loop back to look for an end signal.
    if (poll(&in, 1, 100) > 0) {
      char c;
      (void)!read(STDIN_FILENO, &c, 1);
      break;
    }
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace orbeline
