// orbeline: the demo, and its headless runs.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <new>

#include "fronts/demo.h"
#include "fronts/headless.h"
#include "fronts/options.h"
#include "base/fault.h"
#include "platform/i_sdl.h"
#include "platform/i_signal.h"
#include "platform/i_terminal.h"
#include "platform/platform.h"

using namespace orbeline;

namespace {

int Demo(const Options& options) {
  CatchEndSignals();
  // A window where one opens, else this terminal; --terminal asks for it.
  std::unique_ptr<Platform> platform;
#ifdef ORBELINE_WINDOW
  if (!options.terminal) platform = OpenWindowPlatform({.fullscreen = options.fullscreen});
#endif
  if (!platform && (options.terminal || isatty(STDOUT_FILENO))) platform = OpenTerminalPlatform();
  if (!platform) {
    std::fputs("orbeline: no display could be opened; without one, "
               "'orbeline --frames N --output DIR' renders pictures to files\n", stderr);
    return 1;
  }
  return RunDemo(*platform, options);
}

int Run(const Options& options) {
  switch (options.mode) {
    case Options::Mode::help: std::fputs(usageText, stdout); return 0;
    case Options::Mode::version: std::puts("orbeline " ORBELINE_VERSION); return 0;
    case Options::Mode::frames: return RunFrames(options);
    case Options::Mode::scene: return RunScene(options);
    case Options::Mode::bench: return RunBench(options);
    case Options::Mode::demo: return Demo(options);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);  // past a file-size limit a write fails, its file is removed
  Options options;
  try {
    options = ParseOptions(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "orbeline: %s (try --help)\n", e.what());
    return 2;
  }
  try {
    return Run(options);
  } catch (const Fault& e) {
    std::fprintf(stderr, "orbeline: %s: %s\n", e.where.c_str(), e.what());
  } catch (const Rejected& e) {
    std::fprintf(stderr, "orbeline: %s\n", e.what());
  } catch (const std::bad_alloc&) {
    std::fputs("orbeline: Out of memory\n", stderr);
  }
  return 1;
}
