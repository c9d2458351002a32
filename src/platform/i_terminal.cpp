#include "platform/i_terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "platform/i_clock.h"
#include "platform/i_signal.h"
#include "platform/i_tty.h"
#include "screen/terminal_cells.h"

namespace orbeline {

namespace {

using Steady = std::chrono::steady_clock;
constexpr auto presentInterval = std::chrono::microseconds(1000000 / 30);
constexpr std::string_view enterGraphics = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
constexpr std::string_view leaveGraphics = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

volatile std::sig_atomic_t resized = 0;
void OnResize(int) { resized = 1; }

class TerminalDisplay;
TerminalDisplay* active = nullptr;  // the one in graphics mode, for the terminate hook
std::terminate_handler previousTerminate = nullptr;

class TerminalDisplay final : public Display {
 public:
  explicit TerminalDisplay(TerminalStyle style) : style_(style), cells_(style) {}
  ~TerminalDisplay() override { LeaveGraphics(); }

  void SetScreenMode(ScreenMode mode) override {
    if (mode == ScreenMode::text) return LeaveGraphics();
    if (graphics_) return;
    std::fflush(stdout);
    CaptureErrors();
    RawInput();
    struct sigaction action = {};
    action.sa_handler = OnResize;
    action.sa_flags = SA_RESTART;  // a resize interrupts no other wait
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, &previousResize_);
    graphics_ = true;
    active = this;
    previousTerminate = std::set_terminate(OnTerminate);
    Write(enterGraphics, false);
    Refit();
    cells_.Cleared();  // the screen was just cleared
  }

  void SetColourTable(const Palette& palette) override {
    colours_ = TerminalCodes(EightBitColours(palette), style_.colours);  // once for every cell
  }

  void Present(const Frame& frame, bool urgent) override {
    if (!graphics_ || dead_) return;
    shown_ = &frame;
    if (resized) {
      resized = 0;
      Refit();
    }
    const Steady::time_point now = Steady::now();
    if (!urgent && now - lastPresent_ < presentInterval) return;
    lastPresent_ = now;
    Draw(frame);
  }

  bool PollKey() override {
    if (EndSignalled() || dead_) return true;
    if (!rawInput_) return false;  // keys come only from a terminal
    bool key = false;
    char bytes[64];
    for (;;) {
      const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
      if (n > 0) {
        key = true;  // the whole of a multi-byte key is taken
      } else if (n < 0 && errno == EINTR) {
        if (EndSignalled()) return true;
      } else {
        return key;
      }
    }
  }

  void Idle(float) override { SleepMilliseconds(4); }

  // Before the graphics mode, one key of the terminal in raw mode just for
  // the wait (see i_tty.h).
  bool WaitForKey() override {
    if (!graphics_) {
      WaitForTerminalKey();
      return true;
    }
    while (rawInput_ && !EndSignalled() && !dead_) {
      pollfd in{STDIN_FILENO, POLLIN, 0};
      if (poll(&in, 1, 100) > 0) {
        if (PollKey() || (in.revents & (POLLHUP | POLLERR | POLLNVAL))) return true;
      }
      if (shown_) Present(*shown_, false);  // follows a resize
    }
    return true;
  }

 private:
  // Leaves the graphics mode however the run ends; a second call does nothing.
  void LeaveGraphics() {
    if (graphics_) {
      graphics_ = false;
      if (!dead_) Write(leaveGraphics, true);
      sigaction(SIGWINCH, &previousResize_, nullptr);
    }
    if (rawInput_) {
      rawInput_ = false;
      while (tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedInput_) != 0 && errno == EINTR) {
      }
    }
    ReleaseErrors();
    if (active == this) {
      active = nullptr;
      std::set_terminate(previousTerminate);
    }
  }

  // An exception that nobody catches ends the program without unwinding:
  // the terminal is restored before the usual report.
  static void OnTerminate() {
    std::terminate_handler next = previousTerminate;
    if (active) active->LeaveGraphics();
    if (next) next();
    std::abort();
  }

  // Keys one at a time and at once, without echo; Ctrl-C still raises
  // SIGINT, which ends the run, while Ctrl-Z and Ctrl-\ are plain keys, so
  // the program never stops or dumps core with the terminal in raw mode.
  void RawInput() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedInput_) != 0) return;
    termios raw = savedInput_;
    raw.c_iflag &= ~tcflag_t(IXON | ICRNL);
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    while (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
      if (errno != EINTR) return;
    }
    rawInput_ = true;
  }

  // Messages written to a terminal's stderr in graphics mode would land on
  // the picture and vanish with the alternate screen: they are kept in a
  // temporary file and written out after the screen is left.
  void CaptureErrors() {
    if (!isatty(STDERR_FILENO)) return;
    std::fflush(stderr);
    errors_ = std::tmpfile();
    if (!errors_) return;
    savedError_ = dup(STDERR_FILENO);
    if (savedError_ < 0 || dup2(fileno(errors_), STDERR_FILENO) < 0) {
      if (savedError_ >= 0) close(savedError_);
      savedError_ = -1;
      std::fclose(errors_);
      errors_ = nullptr;
    }
  }

  void ReleaseErrors() {
    if (!errors_) return;
    std::fflush(stderr);
    dup2(savedError_, STDERR_FILENO);
    close(savedError_);
    savedError_ = -1;
    std::string kept;
    char bytes[4096];
    std::rewind(errors_);
    for (size_t n; (n = std::fread(bytes, 1, sizeof bytes, errors_)) > 0;) kept.append(bytes, n);
    std::fclose(errors_);
    errors_ = nullptr;
    for (size_t done = 0; done < kept.size();) {
      const ssize_t n = write(STDERR_FILENO, kept.data() + done, kept.size() - done);
      if (n > 0) done += size_t(n);
      else if (n < 0 && errno != EINTR) break;
    }
  }

  // The terminal's size now, and the picture's place on it; everything is
  // drawn again.
  void Refit() {
    winsize size = {};
    int columns = 80, rows = 24;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      columns = size.ws_col;
      rows = size.ws_row;
    }
    cells_.Fit(columns, rows);
  }

  // The cells that differ from what the terminal shows, in one write.
  void Draw(const Frame& frame) {
    out_.clear();
    cells_.Encode(frame, colours_, out_);
    if (!out_.empty() && !Write(out_, false)) cells_.Undelivered();  // half written: all again next time
  }

  // All of bytes to stdout; false when they could not all go. A closed
  // output ends the run; an end signal abandons a draw, and the closing
  // sequence waits at most about two seconds for a stalled terminal.
  bool Write(std::string_view bytes, bool closing) {
    int waits = 0;
    while (!bytes.empty()) {
      const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(size_t(n));
        continue;
      }
      const int error = n < 0 ? errno : EIO;
      if (error == EINTR || error == EAGAIN || error == EWOULDBLOCK) {
        if (!closing && EndSignalled()) return false;
        if (error != EINTR) {
          if (closing && ++waits > 20) return false;
          pollfd out{STDOUT_FILENO, POLLOUT, 0};
          poll(&out, 1, 100);
        }
        continue;
      }
      dead_ = true;  // EPIPE, EIO: nobody reads any more
      return false;
    }
    return true;
  }

  bool graphics_ = false, rawInput_ = false, dead_ = false;
  termios savedInput_ = {};
  struct sigaction previousResize_ = {};
  std::FILE* errors_ = nullptr;
  int savedError_ = -1;
  TerminalStyle style_;
  PackedColours colours_ = {};  // each colour index's code in the style
  TerminalCells cells_;         // what the terminal shows
  std::string out_;
  Steady::time_point lastPresent_ = {};
  const Frame* shown_ = nullptr;
};

}  // namespace

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

TerminalStyle TerminalStyleHere(std::optional<TerminalColours> forced) {
  return ChooseTerminalStyle({.colorTerm = Environment("COLORTERM"),
                              .term = Environment("TERM"),
                              .lcAll = Environment("LC_ALL"),
                              .lcCtype = Environment("LC_CTYPE"),
                              .lang = Environment("LANG")},
                             forced);
}

std::unique_ptr<Display> OpenTerminal(std::optional<TerminalColours> forced) {
  return std::make_unique<TerminalDisplay>(TerminalStyleHere(forced));
}

}  // namespace orbeline
