// orbeline: the demo, and its headless runs.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "fronts/demo.h"
#include "fronts/headless.h"
#include "fronts/map_folders.h"
#include "fronts/options.h"
#include "fronts/record.h"
#include "base/fault.h"
#include "platform/i_clock.h"
#include "driver/start_up.h"
#ifdef ORBELINE_WINDOW
#include "fronts/window_icon.h"
#include "platform/i_png.h"
#include "platform/i_sdl.h"
#include "platform/i_xwindow.h"
#endif
#include "platform/i_signal.h"
#include "platform/i_stdio.h"
#include "platform/i_terminal.h"
#include "platform/i_whole_file.h"
#include "platform/platform.h"

using namespace orbeline;

namespace {

// Under a limit on address space, Mesa's software GL driver fails (it
// reserves gigabytes, and crashes where it cannot): the window then draws
// through SDL's own renderer, which needs no GL. The user's choice of
// either setting stands.
void LeaveOutGlUnderAMemoryLimit() {
  rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
  setenv("SDL_RENDER_DRIVER", "software", 0);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
}

// The text mode's lines on stdout (and stderr), and in the window where it
// shows them.
class BothTexts final : public TextOut {
 public:
  BothTexts(TextOut& stdio, TextOut* window) : stdio_(stdio), window_(window) {}
  void TextLine(std::string_view line) override {
    stdio_.TextLine(line);
    if (window_) window_->TextLine(line);
  }
  void ErrorLine(std::string_view line) override {
    stdio_.ErrorLine(line);
    if (window_) window_->ErrorLine(line);
  }

 private:
  TextOut& stdio_;
  TextOut* window_;
};

#ifdef ORBELINE_WINDOW
// The window as the desktop knows it: its title names the seed, its class
// is the menu entry's, its icon the program's own.
WindowOptions WindowLook(const Options& options) {
  WindowOptions look;
  look.fullscreen = options.fullscreen;
  look.title = WindowTitle(*options.seed);
  look.className = ORBELINE_WM_CLASS;
  // Started from a menu there is no terminal to read: the window shows the
  // text mode, the start-up's lines and any fault report, and waits there.
  look.showText = !isatty(STDOUT_FILENO);
  DecodePng(windowIconPng, windowIconPngSize, look.iconWidth, look.iconHeight, look.icon);
  return look;
}
#endif

// A screensaver daemon names the window to draw in with XSCREENSAVER_WINDOW
// (and passes --root for daemons that do not); a display asked for on the
// command line comes first.
void ScreensaverWindowFromEnvironment(Options& options) {
  const char* named = std::getenv("XSCREENSAVER_WINDOW");
  if (options.mode != Options::Mode::demo || !named || !*named || options.windowId || options.terminal ||
      options.fullscreen) {
    return;
  }
  options.windowId = WindowNumber(named);
  if (!options.windowId) {
    throw UsageError(std::string("XSCREENSAVER_WINDOW needs an X window's number, not '") + named + "'");
  }
}

// The demo in a window, or else in this terminal; as a screensaver, in the
// window it is given.
int RunOnDisplay(Options options) {
  CatchEndSignals();
  LeaveOutGlUnderAMemoryLimit();
  SteadyClock clock;
  if (!options.seed) options.seed = ClockSeed(clock);
  // A window where one opens, else this terminal; --terminal asks for it.
  // As a screensaver, the window it is given.
  std::unique_ptr<Display> display;
  TextOut* windowText = nullptr;  // where the window shows the text mode too
#ifdef ORBELINE_WINDOW
  if (options.windowId || options.root) {
    std::unique_ptr<ScreensaverWindow> window = OpenForeignWindow(options.windowId.value_or(0));
    windowText = window.get();
    display = std::move(window);
  } else if (!options.terminal) {
    const WindowOptions look = WindowLook(options);
    std::unique_ptr<Window> window = OpenWindow(look);
    if (window && look.showText) windowText = window.get();
    display = std::move(window);
  }
#else
  if (options.windowId || options.root) {
    std::fputs("orbeline: this build has no window, so it cannot draw in a screensaver's window\n", stderr);
    return 1;
  }
#endif
  if (!display && (options.terminal || isatty(STDOUT_FILENO))) display = OpenTerminal(options.colours);
  if (!display) {
    std::fputs("orbeline: no display could be opened; without one, "
               "'orbeline --frames N --output DIR' renders pictures to files\n", stderr);
    return 1;
  }
  StdioText stdio;
  BothTexts both(stdio, windowText);
  AssembledPlatform machine(both, *display, clock);
  return RunDemo(machine, options, windowText != nullptr);
}

// A --maps folder (or ORBELINE_MAPS) that is missing or no folder is named
// at once, before a map is looked for in it.
void RefuseMapsThatAreNoFolder(const Options& options) {
  const char* environment = std::getenv("ORBELINE_MAPS");
  const bool fromOption = !options.maps.empty();
  if (!fromOption && !(environment && *environment)) return;
  const std::string folder = fromOption ? options.maps : environment;
  const std::string named = fromOption ? "--maps " + folder : "ORBELINE_MAPS=" + folder;
  struct stat info;
  if (stat(folder.c_str(), &info) != 0) {
    throw UsageError(named + ": " + (errno == ENOENT ? "no such folder" : std::strerror(errno)));
  }
  if (!S_ISDIR(info.st_mode)) {
    throw UsageError(named + ": " + (S_ISREG(info.st_mode) ? "is a file" : "is something else") +
                     ", not a folder");
  }
}

// The file a run writes, or empty.
std::string OutputFile(const Options& options) {
  if (options.mode == Options::Mode::record) return options.record;
  if (options.mode == Options::Mode::scene) return options.output;
  return {};
}

// A picture sent to standard output: never onto a terminal, where it would
// only be noise, and with the program's lines moved to stderr.
void PrepareStandardOutput(const Options& options) {
  const std::string output = OutputFile(options);
  if (output.empty() || !NamesStandardOutput(output)) return;
  if (isatty(STDOUT_FILENO)) {
    throw UsageError(std::string("standard output is a terminal, and ") +
                     (options.mode == Options::Mode::record ? "--record writes GIF" : "--scene writes PNG") +
                     " data: send it into a file or a pipe");
  }
  TextToStandardError();
}

int Run(const Options& options) {
  switch (options.mode) {
    case Options::Mode::help: std::fputs(usageText, stdout); return 0;
    case Options::Mode::version: std::fputs(versionText, stdout); return 0;
    case Options::Mode::paceList: std::fputs(Pace::List().c_str(), stdout); return 0;
    case Options::Mode::record: return RunRecord(options);
    case Options::Mode::frames: return RunFrames(options);
    case Options::Mode::scene: return RunScene(options);
    case Options::Mode::bench: return RunBench(options);
    case Options::Mode::demo: return RunOnDisplay(options);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);  // past a file-size limit a write fails, its file is removed
  try {
    Options options;
    try {
      options = ParseOptions(argc, argv);
      options.mapFolders = MapFolders(options.maps);
      ScreensaverWindowFromEnvironment(options);
      // The terminal front draws with escape codes: into a file or a pipe
      // they would only pile up, with no key to end them.
      if (options.mode == Options::Mode::demo && options.terminal && !isatty(STDOUT_FILENO)) {
        throw UsageError("--terminal draws on a terminal, and standard output is not one");
      }
      const bool informs = options.mode == Options::Mode::help || options.mode == Options::Mode::version ||
                           options.mode == Options::Mode::paceList;
      if (!informs) RefuseMapsThatAreNoFolder(options);
      PrepareStandardOutput(options);
    } catch (const UsageError& e) {
      std::fprintf(stderr, "orbeline: %s (try --help)\n", e.what());
      return 2;
    }
    // The window and the terminal end on these signals as on a key; a run
    // that writes files ends at once, without its half-written ones.
    if (options.mode != Options::Mode::demo) RemoveTemporaryFilesOnEndSignals();
    return Run(options);
  } catch (const Fault& e) {
    std::fprintf(stderr, "orbeline: %s: %s\n", e.where.c_str(), e.what());
    if (!e.hint.empty()) std::fprintf(stderr, "orbeline: %s\n", e.hint.c_str());
  } catch (const Rejected& e) {
    std::fprintf(stderr, "orbeline: %s\n", e.what());
  } catch (const std::bad_alloc&) {
    std::fputs("orbeline: Out of memory\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orbeline: %s\n", e.what());
  }
  return 1;
}
