// The command line.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/pace.h"
#include "screen/terminal_cells.h"

namespace orbeline {

struct Options {
  enum class Mode { demo, frames, scene, bench, record, paceList, help, version } mode = Mode::demo;
  long frames = 0;  // with --record: the cycles to record
  std::string output, sceneFile, record;
  std::string maps;                     // --maps DIR: where to look after the current folder
  std::vector<std::string> mapFolders;  // every folder, in order: "." (the current one) first
  std::optional<double> seed;
  int threads = 0;  // 0: every core
  std::optional<Pace> pace;  // none: native
  bool fullscreen = false, terminal = false;
  std::optional<TerminalColours> colours;  // --colours: none, what the terminal says
  // The screensaver's window: one made by another program (--window-id),
  // or the root window (--root).
  std::optional<unsigned long> windowId;
  bool root = false;
};

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws UsageError for anything it cannot take.
Options ParseOptions(int argc, char** argv);
// The number of threads to render with: the option, or every core.
int RenderThreads(const Options& options);
// An X window's number, as screensaver daemons write it: 0x1a00007 or
// 27262983; nothing for any other text.
std::optional<unsigned long> WindowNumber(const char* text);
extern const char* const usageText;
extern const char* const versionText;

}  // namespace orbeline
