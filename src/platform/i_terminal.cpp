#include "platform/i_terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "platform/i_clock.h"
#include "platform/i_headless.h"
#include "platform/i_signal.h"

namespace orbeline {

TerminalFit FitTerminal(int columns, int rows) {
  TerminalFit fit{.columns = columns, .rows = rows};
  // 320 x 200 shown at 4:3: width / height = 4 / 3 in square half-cells.
  fit.height = std::min(2 * rows, 3 * columns / 4);
  fit.width = std::min(columns, (4 * fit.height + 1) / 3);
  fit.left = (columns - fit.width) / 2;
  fit.top = (2 * rows - fit.height) / 2;
  return fit;
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto presentInterval = std::chrono::microseconds(1000000 / 30);
constexpr uint32_t unknown = 0xFFFFFFFFu;  // no 24-bit colour: a cell to redraw

constexpr std::string_view enterGraphics = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
constexpr std::string_view leaveGraphics = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
constexpr std::string_view upperHalfBlock = "\u2580";

volatile std::sig_atomic_t resized = 0;
void OnResize(int) { resized = 1; }

void AppendNumber(std::string& out, int value) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = char('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n > 0) out += digits[--n];
}

void AppendColour(std::string& out, uint32_t rgb) {
  AppendNumber(out, int(rgb >> 16 & 0xFF));
  out += ';';
  AppendNumber(out, int(rgb >> 8 & 0xFF));
  out += ';';
  AppendNumber(out, int(rgb & 0xFF));
}

class TerminalPlatform;
TerminalPlatform* active = nullptr;  // the one in graphics mode, for the terminate hook
std::terminate_handler previousTerminate = nullptr;

class TerminalPlatform : public Platform {
 public:
  ~TerminalPlatform() override { Close(); }

  void TextLine(std::string_view line) override { text_.TextLine(line); }

  void SetScreenMode(int) override {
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
    needClear_ = false;  // the screen was just cleared
  }

  void SetColourTable(const Palette& palette) override {
    for (int i = 0; i < 256; ++i) {
      colours_[i] = uint32_t(EightBit(palette[i].red)) << 16 | uint32_t(EightBit(palette[i].green)) << 8 |
                    EightBit(palette[i].blue);
    }
  }

  void Present(const Frame& frame, bool urgent) override {
    if (!graphics_ || dead_) return;
    shown_ = &frame;
    if (resized) {
      resized = 0;
      Refit();
    }
    const Clock::time_point now = Clock::now();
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

  float ReadClock() override { return LocalClock(); }
  void Idle(float) override { SleepMilliseconds(4); }

  void WaitForKey() override {
    if (!graphics_) return text_.WaitForKey();
    while (rawInput_ && !EndSignalled() && !dead_) {
      pollfd in{STDIN_FILENO, POLLIN, 0};
      if (poll(&in, 1, 100) > 0) {
        if (PollKey() || (in.revents & (POLLHUP | POLLERR | POLLNVAL))) return;
      }
      if (shown_) Present(*shown_, false);  // follows a resize
    }
  }

  // Leaves the graphics mode however the run ends; a second call does nothing.
  void Close() override {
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

 private:
  struct Cell {
    uint32_t upper = unknown, lower = unknown;
  };

  // An exception that nobody catches ends the program without unwinding:
  // the terminal is restored before the usual report.
  static void OnTerminate() {
    std::terminate_handler next = previousTerminate;
    if (active) active->Close();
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
    fit_ = FitTerminal(columns, rows);
    // Each half-cell shows the frame pixel at its centre; -1: letterbox.
    sourceX_.assign(size_t(columns), -1);
    sourceY_.assign(size_t(2 * rows), -1);
    for (int i = 0; i < fit_.width; ++i) {
      sourceX_[fit_.left + i] = (2 * i + 1) * Frame::width / (2 * fit_.width);
    }
    for (int j = 0; j < fit_.height; ++j) {
      sourceY_[fit_.top + j] = (2 * j + 1) * Frame::height / (2 * fit_.height);
    }
    cells_.assign(size_t(columns) * rows, Cell{});
    needClear_ = true;
  }

  uint32_t Colour(const Frame& frame, int column, int halfRow) const {
    const int x = sourceX_[column], y = sourceY_[halfRow];
    return x < 0 || y < 0 ? 0 : colours_[frame.pixels[y][x]];
  }

  // The cells that differ from what the terminal shows, in one write.
  void Draw(const Frame& frame) {
    std::string& out = out_;
    out.clear();
    if (needClear_) out += "\x1b[0m\x1b[2J";
    int atRow = -1, atColumn = -1;  // the cursor, after our last cell
    uint32_t foreground = unknown, background = unknown;
    for (int row = 0; row < fit_.rows; ++row) {
      for (int column = 0; column < fit_.columns; ++column) {
        const uint32_t upper = Colour(frame, column, 2 * row), lower = Colour(frame, column, 2 * row + 1);
        Cell& cell = cells_[size_t(row) * fit_.columns + column];
        if (cell.upper == upper && cell.lower == lower) continue;
        cell = {upper, lower};
        if (row == atRow && column > atColumn) {
          out += "\x1b[";
          AppendNumber(out, column - atColumn);
          out += 'C';
        } else if (row != atRow || column != atColumn) {
          out += "\x1b[";
          AppendNumber(out, row + 1);
          out += ';';
          AppendNumber(out, column + 1);
          out += 'H';
        }
        if (upper != foreground || lower != background) {
          out += "\x1b[";
          if (upper != foreground) {
            out += "38;2;";
            AppendColour(out, upper);
          }
          if (lower != background) {
            if (upper != foreground) out += ';';
            out += "48;2;";
            AppendColour(out, lower);
          }
          out += 'm';
          foreground = upper;
          background = lower;
        }
        out += upperHalfBlock;
        atRow = row;
        atColumn = column + 1;  // past the last column: unknown (no wrap)
      }
    }
    if (out.empty()) return;
    if (Write(out, false)) {
      needClear_ = false;
    } else {
      cells_.assign(cells_.size(), Cell{});  // half written: all again next time
    }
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

  HeadlessPlatform text_;  // text mode: the lines of start-up
  bool graphics_ = false, rawInput_ = false, dead_ = false, needClear_ = false;
  termios savedInput_ = {};
  struct sigaction previousResize_ = {};
  std::FILE* errors_ = nullptr;
  int savedError_ = -1;
  uint32_t colours_[256] = {};
  TerminalFit fit_;
  std::vector<int> sourceX_, sourceY_;
  std::vector<Cell> cells_;  // what the terminal shows
  std::string out_;
  Clock::time_point lastPresent_ = {};
  const Frame* shown_ = nullptr;
};

}  // namespace

std::unique_ptr<Platform> OpenTerminalPlatform() { return std::make_unique<TerminalPlatform>(); }

}  // namespace orbeline
