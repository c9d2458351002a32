// The demo in a terminal, checked from outside in a tmux pane of a known
// size: the cells show the rendered frame through the ramp palette at the
// 4:3 shape, re-fitted on a resize; a key or Ctrl-C ends the run and leaves
// the terminal as it was, with the banner on the normal screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <thread>

#include "palette/ramp_palette.h"
#include "screen/terminal_cells.h"
#include "sgr_colours.h"
#include "support.h"

namespace orbeline {
namespace {

using namespace test;

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Shell(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// A server of the tests' own, whatever session the tests run in.
const std::string tmuxCommand = "env -u TMUX tmux";

bool HaveTmux() { return std::system((tmuxCommand + " -V >/dev/null 2>&1").c_str()) == 0; }

// A colour as the cells keep it: as ApplySgrColours keeps it.
struct Cell {
  std::string text;
  long upper = -1, lower = -1;
};
using Screen = std::vector<std::vector<Cell>>;

// The cells of `tmux capture-pane -e -p`: characters with the SGR colours in
// force, which carry over from line to line.
Screen ParseCapture(const std::string& capture) {
  Screen screen(1);
  long foreground = -1, background = -1;
  for (size_t i = 0; i < capture.size();) {
    const unsigned char c = static_cast<unsigned char>(capture[i]);
    if (c == '\n') {
      screen.emplace_back();
      ++i;
    } else if (c == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
      const size_t end = capture.find_first_of("ABCDEFGHJKSTfmhl", i + 2);
      if (end == std::string::npos) break;
      if (capture[end] == 'm') {
        std::vector<long> p;
        std::string params = capture.substr(i + 2, end - i - 2);
        for (size_t at = 0; at <= params.size();) {
          const size_t semi = std::min(params.find(';', at), params.size());
          p.push_back(semi == at ? 0 : std::stol(params.substr(at, semi - at)));
          at = semi + 1;
        }
        ApplySgrColours(p, foreground, background);  // what tmux sends besides is no colour
      }
      i = end + 1;
    } else {
      const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      screen.back().push_back({capture.substr(i, length), foreground, background});
      i += length;
    }
  }
  while (!screen.empty() && screen.back().empty()) screen.pop_back();
  return screen;
}

// A detached tmux server of its own, with one pane of columns x rows
// running command in folder; the pane stays open after the command.
class Tmux {
 public:
  Tmux(const TempFolder& folder, int columns, int rows, const std::string& command)
      : socket_(Quote(folder / "tmux.sock")) {
    const std::string config = folder / "tmux.conf";
    std::FILE* file = std::fopen(config.c_str(), "w");
    std::fputs("set -g status off\nset -g default-shell /bin/sh\n", file);
    std::fclose(file);
    // The shell survives Ctrl-C to write the status; its children do not
    // inherit the trap.
    const std::string script = "trap : INT; cd " + Quote(folder.path) + " && stty -g > stty-before; " + command +
                               "; code=$?; stty -g > stty-after; echo EXIT=$code > status; echo done; exec sleep 120";
    Shell(tmuxCommand + " -f " + Quote(config) + " -S " + socket_ + " new-session -d -x " +
          std::to_string(columns) + " -y " + std::to_string(rows) + " -s t " + Quote(script));
  }
  ~Tmux() { Shell(tmuxCommand + " -S " + socket_ + " kill-server 2>/dev/null"); }

  std::string Do(const std::string& arguments) const {
    return Shell(tmuxCommand + " -S " + socket_ + " " + arguments + " 2>/dev/null");
  }
  std::string Format(const std::string& format) const {
    std::string out = Do("display-message -p -t t " + Quote(format));
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // -N: spaces at a line's end are cells too.
  Screen Capture() const { return ParseCapture(Do("capture-pane -e -N -p -t t")); }

 private:
  std::string socket_;
};

// How the demo is to show a frame: the style, and each colour index as
// the cells keep it.
struct Shown {
  TerminalStyle style;
  std::array<long, 256> colour;
};
Shown ShownAs(TerminalStyle style) {
  const PackedColours codes = TerminalCodes(EightBitColours(SetRampPalette()), style.colours);
  const long base = style.colours == TerminalColours::palette256 ? palette
                    : style.colours == TerminalColours::basic16  ? basic
                                                                 : 0;
  Shown shown{style, {}};
  for (size_t i = 0; i < codes.size(); ++i) shown.colour[i] = base + long(codes[i]);
  return shown;
}
const Shown trueColour = ShownAs({});

// Half-cells whose colour differs from the frame pixel at their centre (or
// without half blocks, cells from the pixel at theirs), in picture lines
// 20..179, or from black in the letterbox; where the first one is in why.
int Mismatches(const Screen& screen, const TerminalFit& fit, const Image& frame, const Shown& as, std::string& why) {
  int wrong = 0;
  const bool halfBlocks = as.style.halfBlocks;
  for (int row = 0; row < fit.rows; ++row) {
    for (int column = 0; column < fit.columns; ++column) {
      const bool there = row < int(screen.size()) && column < int(screen[row].size());
      const Cell* cell = there ? &screen[row][column] : nullptr;
      for (int half = 0; half < (halfBlocks ? 2 : 1); ++half) {
        const int i = column - fit.left, j = 2 * row + (halfBlocks ? half : 1) - fit.top;
        long expected = as.colour[0];
        if (i >= 0 && i < fit.width && j >= 0 && j < fit.height) {
          const int x = (2 * i + 1) * 320 / (2 * fit.width);
          const int y = halfBlocks ? (2 * j + 1) * 200 / (2 * fit.height) : j * 200 / fit.height;
          if (y < 20 || y > 179) continue;
          expected = as.colour[frame.indices[size_t(y * 320 + x)]];
        }
        const long shown = !cell || cell->text != (halfBlocks ? "\u2580" : " ") ? -3
                           : halfBlocks && !half                             ? cell->upper
                                                                             : cell->lower;
        if (shown == expected) continue;
        if (wrong++ == 0) {
          char text[160];
          std::snprintf(text, sizeof text, "cell row %d column %d %s: %06lx, not %06lx", row, column,
                        halfBlocks ? (half ? "lower half" : "upper half") : "colour", shown, expected);
          why = text;
        }
      }
    }
  }
  return wrong;
}

// Waits up to 30 s for the pane to show one of frames at fit.
bool Shows(const Tmux& tmux, const TerminalFit& fit, const std::vector<Image>& frames, std::string& why,
           const Shown& as = trueColour) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    const Screen screen = tmux.Capture();
    for (const Image& frame : frames) {
      if (Mismatches(screen, fit, frame, as, why) == 0) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The characters of the picture's first whole row of cells from its left
// edge, up to the first that is no ASCII character in the time's colours:
// the time, once a picture is done.
std::string TimeText(const Screen& screen, const TerminalFit& fit, const Shown& as) {
  const int row = (fit.top + 1) / 2;
  std::string text;
  for (int column = fit.left; row < int(screen.size()) && column < int(screen[row].size()); ++column) {
    const Cell& cell = screen[row][column];
    if (cell.text.size() != 1 || cell.lower != as.colour[0]) break;
    if (cell.text != " " && cell.upper != as.colour[255]) break;
    text += cell.text;
  }
  return text.erase(text.find_last_not_of(' ') + 1);  // without half blocks the band is spaces too
}

std::string WaitForStatus(const TempFolder& folder) {
  for (int i = 0; i < 200; ++i) {
    const std::string status = ReadFile(folder / "status");
    if (!status.empty()) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "(no exit)";
}

// After the run: termios as before, the normal screen with the banner and
// the cursor shown, and plain text in the default colours after it.
void ExpectRestored(const Tmux& tmux, const TempFolder& folder) {
  EXPECT_EQ(ReadFile(folder / "stty-after"), ReadFile(folder / "stty-before"));
  for (int i = 0; i < 100 && tmux.Format("#{cursor_y}") != "5"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // until "done" is shown
  }
  EXPECT_EQ(tmux.Format("#{alternate_on} #{cursor_flag} #{cursor_y}"), "0 1 5");
  const std::string capture = tmux.Do("capture-pane -e -p -t t");
  EXPECT_EQ(capture.substr(0, capture.find("\n\n")),
            "ORBELINE G version 2.1 by Mervo\nLoading texture maps...\n \u25A0 jupiter...\n \u25A0 earth...\ndone")
      << capture;
}

class Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "needs tmux";
    CopyFile(GOLDEN_DIR "/jupiter2.pcx", folder / "jupiter2.pcx");
    CopyFile(GOLDEN_DIR "/earth2.pcx", folder / "earth2.pcx");
    ASSERT_EQ(RunToEnd({ORBELINE_BINARY, "--frames", "3", "--seed", "3", "--output", "expected"}, folder.path),
              0);
    for (const char* name : {"frame-0001.png", "frame-0002.png", "frame-0003.png"}) {
      frames.push_back(ReadPng(folder / (std::string("expected/") + name)));
      ASSERT_EQ(frames.back().width, 320);
    }
  }
  TempFolder folder;
  std::vector<Image> frames;  // headless pictures 1..3 of seed 3
};

// 162 x 52 cells hold 162 x 104 half-cells: the height decides, 139 x 104
// centred. 100 x 61: the width decides, 100 x 75 with 23 half-cells above,
// so the picture starts in the lower half of a cell.
constexpr TerminalFit wide{.columns = 162, .rows = 52, .width = 139, .height = 104, .left = 11, .top = 0};
constexpr TerminalFit tall{.columns = 100, .rows = 61, .width = 100, .height = 75, .left = 0, .top = 23};

// A terminal that says it has 24-bit colour, in a UTF-8 locale, whatever the
// tests' own environment says (an env command, to go before the program).
const std::string environmentCleared = "env -u COLORTERM -u TERM -u LC_ALL -u LC_CTYPE -u LANG ";
const std::string trueColourUtf8 = "COLORTERM=truecolor TERM=xterm LC_ALL=C.UTF-8 ";

// Each terminal gets what it can show, from what its environment says or
// --colours: the picture in its colours, with half blocks in a UTF-8 locale
// and spaces on background colours in another, and the time in characters
// at the picture's top-left.
TEST_F(Terminal, ShowsWhatEachTerminalCanWithTheTimeInCharacters) {
  using enum TerminalColours;
  const struct {
    std::string environment, options;
    TerminalStyle style;
  } cases[] = {
      {"COLORTERM=truecolor TERM=xterm-256color LANG=en_GB.UTF-8", "", {direct, true}},
      {"TERM=xterm-256color LANG=C.UTF-8", "", {palette256, true}},
      {"TERM=dumb LC_CTYPE=C.utf8", "", {basic16, true}},
      {"COLORTERM=24bit TERM=xterm LC_ALL=C", "", {direct, false}},
      {"COLORTERM=truecolor LANG=C.UTF-8", "--colours 16", {basic16, true}},
      {"TERM=vt100", "--colours=256", {palette256, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment + " " + c.options);
    TempFolder run;
    CopyFile(GOLDEN_DIR "/jupiter2.pcx", run / "jupiter2.pcx");
    CopyFile(GOLDEN_DIR "/earth2.pcx", run / "earth2.pcx");
    Tmux tmux(run, wide.columns, wide.rows,
              environmentCleared + c.environment + " " + Quote(ORBELINE_BINARY) + " --terminal --seed 3 " + c.options);
    const Shown as = ShownAs(c.style);
    std::string why;
    EXPECT_TRUE(Shows(tmux, wide, {frames[0]}, why, as)) << "the first picture never showed: " << why;
    std::string time;
    for (int i = 0; i < 200 && !std::regex_match(time, std::regex(" ?[0-9]+\\.[0-9][0-9]s")); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      time = TimeText(tmux.Capture(), wide, as);
    }
    EXPECT_TRUE(std::regex_match(time, std::regex(" ?[0-9]+\\.[0-9][0-9]s"))) << "the time reads '" << time << "'";
    tmux.Do("send-keys -t t x");
    EXPECT_EQ(WaitForStatus(run), "EXIT=0\n");
  }
}

TEST_F(Terminal, ShowsTheFrameRefitsOnResizeAndEndsOnAKey) {
  Tmux tmux(folder, wide.columns, wide.rows,
            environmentCleared + trueColourUtf8 + Quote(ORBELINE_BINARY) + " --terminal --seed 3");
  std::string why;
  EXPECT_TRUE(Shows(tmux, wide, {frames[0]}, why)) << "the first picture never showed: " << why;
  EXPECT_EQ(tmux.Format("#{alternate_on} #{cursor_flag}"), "1 0");

  tmux.Do("resize-window -t t -x 100 -y 61");
  EXPECT_TRUE(Shows(tmux, tall, frames, why)) << "no picture at the new size: " << why;

  tmux.Do("send-keys -t t x");
  EXPECT_EQ(WaitForStatus(folder), "EXIT=0\n");
  ExpectRestored(tmux, folder);
}

// Without a display the demo takes the terminal by itself; Ctrl-C ends it
// as a key does.
TEST_F(Terminal, ChosenWithoutADisplayAndEndsOnCtrlC) {
  Tmux tmux(folder, wide.columns, wide.rows,
            environmentCleared + "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " + trueColourUtf8 +
                Quote(ORBELINE_BINARY) + " --seed 3");
  std::string why;
  EXPECT_TRUE(Shows(tmux, wide, {frames[0]}, why)) << "the first picture never showed: " << why;

  tmux.Do("send-keys -t t C-c");
  EXPECT_EQ(WaitForStatus(folder), "EXIT=0\n");
  ExpectRestored(tmux, folder);
}

// A missing texture is reported in text mode, before any graphics: the
// message stays on the normal screen and a key ends the run.
TEST(TerminalErrors, MissingTextureWaitsForAKeyInTextMode) {
  if (!HaveTmux()) GTEST_SKIP() << "needs tmux";
  TempFolder folder;
  Tmux tmux(folder, 80, 24, Quote(ORBELINE_BINARY) + " --terminal");
  std::string screen;
  for (int i = 0; i < 200 && screen.find("Hit any key") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    screen = tmux.Do("capture-pane -p -t t");
  }
  EXPECT_NE(screen.find("File not found (looking for jupiter2.pcx in /"), std::string::npos) << screen;
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
  tmux.Do("send-keys -t t x");
  EXPECT_EQ(WaitForStatus(folder), "EXIT=1\n");
  EXPECT_EQ(ReadFile(folder / "stty-after"), ReadFile(folder / "stty-before"));
}

// Started from a terminal where a display is (under Xvfb, with the window
// tests), the lines are the terminal's as ever: a missing map is reported
// there, no window opens for it, and a key in the terminal ends the run.
TEST(Window, FromATerminalAMissingMapIsReportedThereWithoutAWindow) {
  if (!std::getenv("ORBELINE_WINDOW_TEST") || !std::getenv("DISPLAY")) GTEST_SKIP() << "runs under Xvfb";
  if (!HaveTmux()) GTEST_SKIP() << "needs tmux";
  TempFolder folder;
  Tmux tmux(folder, 120, 24, Quote(ORBELINE_BINARY));
  std::string screen;
  for (int i = 0; i < 200 && screen.find("Hit any key") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    screen = tmux.Do("capture-pane -p -t t");
  }
  EXPECT_NE(screen.find("File not found (looking for jupiter2.pcx in /"), std::string::npos) << screen;
  EXPECT_EQ(Shell("xdotool search --classname '^orbeline$' 2>/dev/null"), "") << "a window opened";
  tmux.Do("send-keys -t t x");
  EXPECT_EQ(WaitForStatus(folder), "EXIT=1\n");
}

// The demo on a pseudo-terminal of its own, its session's controlling
// terminal, with stdin from stdinPath (the terminal when empty), run through
// prefix (a command that runs the rest) with arguments; the test holds the
// other side.
struct OnPty {
  OnPty(const std::string& folder, const std::string& stdinPath, std::vector<std::string> prefix = {},
        const std::vector<std::string>& arguments = {"--seed", "3"}) {
    prefix.insert(prefix.end(), {ORBELINE_BINARY, "--terminal"});
    prefix.insert(prefix.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : prefix) argv.push_back(a.data());
    argv.push_back(nullptr);
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    const std::string slave = ptsname(master);
    winsize size{.ws_row = 24, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};
    ioctl(master, TIOCSWINSZ, &size);
    pid = fork();
    if (pid == 0) {
      close(master);  // else the demo itself would keep its terminal open
      setsid();
      const int tty = open(slave.c_str(), O_RDWR);  // becomes the controlling terminal
      const int in = stdinPath.empty() ? tty : open(stdinPath.c_str(), O_RDONLY);
      if (tty < 0 || in < 0 || chdir(folder.c_str()) != 0) _exit(127);
      dup2(in, 0), dup2(tty, 1), dup2(tty, 2);
      setenv("LC_ALL", "C.UTF-8", 1);  // the half blocks the tests look for
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~OnPty() {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    if (master >= 0) close(master);
  }
  // Reads what the demo writes until it holds text (any text: ""), or the
  // demo has gone, for at most 20 s.
  bool ReadUntil(const std::string& text, const std::string& orText = "\x01") {
    const auto seen = [&] {
      return shown.find(text) != std::string::npos || shown.find(orText) != std::string::npos;
    };
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         !seen() && std::chrono::steady_clock::now() < end;) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char bytes[4096];
      const ssize_t n = read(master, bytes, sizeof bytes);
      if (n <= 0) break;
      shown.append(bytes, size_t(n));
    }
    return seen();
  }
  // The exit status, or -1 after 20 s.
  int Wait() {
    for (int i = 0; i < 2000; ++i) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  int master = -1;
  pid_t pid = -1;
  std::string shown;
};

// A terminal that goes away while the picture is drawn (its window closed)
// ends the run cleanly.
TEST(TerminalErrors, HangUpEndsTheRun) {
  TempFolder folder;
  CopyFile(GOLDEN_DIR "/jupiter2.pcx", folder / "jupiter2.pcx");
  CopyFile(GOLDEN_DIR "/earth2.pcx", folder / "earth2.pcx");
  OnPty demo(folder.path, "");
  ASSERT_GT(demo.pid, 0);
  EXPECT_TRUE(demo.ReadUntil("\u2580")) << demo.shown;  // the picture is being drawn
  close(demo.master);
  demo.master = -1;
  EXPECT_EQ(demo.Wait(), 0);
}

// On a terminal whose keys cannot reach the demo (stdin is no terminal), a
// missing map is reported and the run ends without waiting for a key.
TEST(TerminalErrors, MissingTextureWithoutKeysEndsAtOnce) {
  TempFolder folder;
  OnPty demo(folder.path, "/dev/null");
  ASSERT_GT(demo.pid, 0);
  EXPECT_TRUE(demo.ReadUntil("Hit any key to return to system")) << demo.shown;
  EXPECT_NE(demo.shown.find("File not found (looking for jupiter2.pcx in "), std::string::npos) << demo.shown;
  EXPECT_EQ(demo.Wait(), 1);
}

#ifndef __SANITIZE_ADDRESS__  // the sanitizer's shadow memory needs more address space than the limits
// Under address-space limits from too small to enough, with one thread and
// with twelve (whose stacks need more): the demo runs, or reports "Out of
// memory" with where it arose and ends with status 1 after a key, the
// terminal restored; no run ends by a signal. An out-of-memory after the
// picture began is not put down to the start-up.
TEST(TerminalErrors, TooLittleMemory) {
  TempFolder folder;
  CopyFile(GOLDEN_DIR "/jupiter2.pcx", folder / "jupiter2.pcx");
  CopyFile(GOLDEN_DIR "/earth2.pcx", folder / "earth2.pcx");
  const struct {
    int threads, from, to, step;  // MiB
  } sweeps[] = {{1, 20, 44, 2}, {12, 80, 160, 8}};
  for (const auto& sweep : sweeps) {
    for (int megabytes = sweep.from; megabytes <= sweep.to; megabytes += sweep.step) {
      OnPty demo(folder.path, "", {"/usr/bin/prlimit", "--as=" + std::to_string(megabytes << 20)},
                 {"--threads", std::to_string(sweep.threads)});
      ASSERT_GT(demo.pid, 0);
      demo.ReadUntil("Hit any key", "\u2580");
      const bool drawn = demo.shown.find("\u2580") != std::string::npos;
      (void)!write(demo.master, "x", 1);
      demo.ReadUntil("\x01");  // to the end
      const int status = demo.Wait();
      const std::string& shown = demo.shown;
      SCOPED_TRACE(std::to_string(sweep.threads) + " threads, " + std::to_string(megabytes) + " MiB: status " +
                   std::to_string(status) + ", " + shown.substr(shown.find("Out of memory") == std::string::npos
                                                                      ? 0 : shown.find("Out of memory"), 80));
      ASSERT_TRUE(status == 0 || status == 1 || status == 127);
      if (status == 1) {
        EXPECT_NE(shown.find("Out of memory ("), std::string::npos);
        EXPECT_NE(shown.find("Hit any key to return to system"), std::string::npos);
        if (drawn) {
          EXPECT_EQ(shown.find("Out of memory (start-up)"), std::string::npos);
        }
      }
      if (shown.find("\x1b[?1049h") != std::string::npos) {
        EXPECT_NE(shown.find("\x1b[?1049l"), std::string::npos) << "the terminal was left in graphics mode";
      }
    }
  }
}
#endif

TEST(TerminalFitting, FourByThreeInSquareHalfCellsCentred) {
  struct Case {
    int columns, rows;
    TerminalFit fit;
  } const cases[] = {
      {wide.columns, wide.rows, wide},
      {tall.columns, tall.rows, tall},
      {80, 24, {.width = 64, .height = 48, .left = 8, .top = 0}},
      {81, 25, {.width = 67, .height = 50, .left = 7, .top = 0}},   // 66.67 rounds up
      {81, 40, {.width = 80, .height = 60, .left = 0, .top = 10}},  // the width decides
      {40, 15, {.width = 40, .height = 30, .left = 0, .top = 0}},   // exactly 4:3
      {3, 1, {.width = 3, .height = 2, .left = 0, .top = 0}},
      {1, 1, {.width = 0, .height = 0, .left = 0, .top = 1}},       // no room: all letterbox
  };
  for (const Case& c : cases) {
    const TerminalFit fit = FitTerminal(c.columns, c.rows);
    EXPECT_EQ((std::vector<int>{fit.width, fit.height, fit.left, fit.top}),
              (std::vector<int>{c.fit.width, c.fit.height, c.fit.left, c.fit.top}))
        << c.columns << " x " << c.rows;
  }
}

}  // namespace
}  // namespace orbeline
