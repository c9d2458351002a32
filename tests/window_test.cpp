// The demo in a real window, checked from outside as a user sees it: the
// picture on screen is the rendered frame through the ramp palette, laid
// out whole for the window's size, a key ends the run, and the banner stays
// on the terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "palette/ramp_palette.h"
#include "screen/font.h"
#include "support.h"
#include "window_shots.h"

namespace orbeline {
namespace {

using namespace test;

bool WindowTestsEnabled() { return std::getenv("ORBELINE_WINDOW_TEST") && std::getenv("DISPLAY"); }

std::string WindowId() {
  std::string id = Shell("xdotool search --classname '^orbeline$' 2>/dev/null | head -n 1");
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
}

// Under Xvfb with no window manager, which grants a window nothing but the
// size it asks for: the picture is whole at the window's size, whether made
// at the default size, full screen, or resized.
TEST(Window, ShowsTheWholeFrameAtAnySizeAndEndsOnAKey) {
  if (!WindowTestsEnabled()) GTEST_SKIP() << "needs an X display (runs under Xvfb)";
  TempFolder folder;
  CopyFile(GOLDEN_DIR "/jupiter2.pcx", folder / "jupiter2.pcx");
  CopyFile(GOLDEN_DIR "/earth2.pcx", folder / "earth2.pcx");
  const std::vector<Image> expected = ExpectedFrames(folder, "3");

  struct Case {
    const char* name;
    std::vector<std::string> options;
    int resizeWidth, resizeHeight;  // 0: as made
    int width, height;
  };
  // The screen is 1280 x 1024: full screen has bars above and below.
  const Case cases[] = {
      {"default", {}, 0, 0, 960, 720},
      {"fullscreen", {"--fullscreen"}, 0, 0, 1280, 1024},
      {"resized wide", {}, 1000, 600, 1000, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {ORBELINE_BINARY, "--seed", "3"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    Child demo = Start(argv, folder.path);
    std::string id;
    const auto resize = [&](const std::string& window) {
      if (c.resizeWidth) {
        Shell("xdotool windowsize " + window + " " + std::to_string(c.resizeWidth) + " " +
              std::to_string(c.resizeHeight));
      }
    };
    const int best = BestMatch(folder, expected, c.width, c.height, WindowId, resize, id);
    EXPECT_EQ(best, 0) << "the window never showed a whole rendered frame at " << c.width << " x " << c.height;

    Shell("xdotool mousemove --window " + id + " 100 100 key space");
    EXPECT_EQ(demo.Wait(10), 0);
    EXPECT_EQ(WindowId(), "") << "the window is still open";
    EXPECT_EQ(ReadFile(demo.out),
              "ORBELINE G version 2.1 by Mervo\nLoading texture maps...\n \u25A0 jupiter...\n \u25A0 earth...\n");
  }
}

// What a task bar reads: the program's icon, the menu entry's class, and a
// title whose seed, given to --seed, replays a run seeded from the clock.
TEST(Window, IsKnownToTheDesktopAndItsTitleSeedReplaysTheRun) {
  if (!WindowTestsEnabled()) GTEST_SKIP() << "needs an X display (runs under Xvfb)";
  TempFolder folder;
  CopyFile(GOLDEN_DIR "/jupiter2.pcx", folder / "jupiter2.pcx");
  CopyFile(GOLDEN_DIR "/earth2.pcx", folder / "earth2.pcx");
  Child demo = Start({ORBELINE_BINARY}, folder.path);
  std::string id;
  for (int attempt = 0; attempt < 600 && id.empty(); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    id = WindowId();
  }
  ASSERT_NE(id, "") << "no window";
  const std::string properties = Shell("xprop -id " + id + " WM_CLASS _NET_WM_NAME _NET_WM_ICON | head -n 3");
  const std::string entries = Shell("cat " BUILD_DIR "/dist/*.desktop");
  EXPECT_NE(properties.find("WM_CLASS(STRING) = \"orbeline\", \"orbeline\"\n"), std::string::npos) << properties;
  EXPECT_NE(entries.find("\nStartupWMClass=orbeline\n"), std::string::npos) << entries;
  EXPECT_NE(properties.find("_NET_WM_ICON(CARDINAL) = \tIcon (64 x 64):"), std::string::npos) << properties;
  const std::string prefix = "_NET_WM_NAME(UTF8_STRING) = \"Orbeline \u2014 seed ";
  const size_t start = properties.find(prefix);
  ASSERT_NE(start, std::string::npos) << properties;
  const size_t end = properties.find('"', start + prefix.size());
  const std::string seed = properties.substr(start + prefix.size(), end - start - prefix.size());
  EXPECT_EQ(BestMatch(folder, ExpectedFrames(folder, seed), 960, 720, WindowId, nullptr, id), 0)
      << "the window never showed a frame of --seed " << seed;
  Shell("xdotool mousemove --window " + id + " 100 100 key space");
  EXPECT_EQ(demo.Wait(10), 0);
}

// A window destroyed by another client (X answers SDL's next requests on it
// with BadWindow) ends the demo as closing it does.
TEST(Window, DestroyedFromOutsideEndsAsACloseDoes) {
  if (!WindowTestsEnabled()) GTEST_SKIP() << "needs an X display (runs under Xvfb)";
  TempFolder folder;
  CopyFile(GOLDEN_DIR "/jupiter2.pcx", folder / "jupiter2.pcx");
  CopyFile(GOLDEN_DIR "/earth2.pcx", folder / "earth2.pcx");
  Child demo = Start({ORBELINE_BINARY, "--seed", "1"}, folder.path);
  std::string id;
  for (int attempt = 0; attempt < 600 && id.empty(); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    id = WindowId();
  }
  ASSERT_NE(id, "") << "no window";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Shell("xdotool windowclose " + id);
  EXPECT_EQ(demo.Wait(10), 0);
  const std::string err = ReadFile(demo.err);
  EXPECT_EQ(err.find("X Error"), std::string::npos) << err;
  EXPECT_EQ(ReadFile(demo.out),
            "ORBELINE G version 2.1 by Mervo\nLoading texture maps...\n \u25A0 jupiter...\n \u25A0 earth...\n");
}

// Started from a menu, stdout is no terminal (here a file): a texture map
// missing or rejected, the window opens in the text mode and shows the
// start-up's lines and the report as stdout and stderr have them, and a key
// in the window ends the run with status 1.
TEST(Window, WithoutATerminalTheWindowShowsTheTextModesReportUntilAKey) {
  if (!WindowTestsEnabled()) GTEST_SKIP() << "needs an X display (runs under Xvfb)";
  struct Case {
    const char* name;
    bool jupiter;          // jupiter2.pcx is there
    const char* earth;     // earth2.pcx's bytes; nullptr: missing
    const char* expected;  // in the report
    const char* last;      // the report's end
  };
  const Case cases[] = {
      {"a map missing", false, nullptr, "File not found (looking for jupiter2.pcx in ",
       "Hit any key to return to system\n"},
      {"a map rejected", true, "this is no PCX file\n", "orbeline: earth2.pcx: ", "needed)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    if (c.jupiter) CopyFile(GOLDEN_DIR "/jupiter2.pcx", folder / "jupiter2.pcx");
    if (c.earth) {
      std::FILE* file = std::fopen((folder / "earth2.pcx").c_str(), "w");
      std::fputs(c.earth, file);
      std::fclose(file);
    }
    Child demo = Start({ORBELINE_BINARY}, folder.path);
    std::string id;
    for (int attempt = 0; attempt < 600 && (id.empty() || !ReadFile(demo.err).ends_with(c.last)); ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      id = WindowId();
    }
    ASSERT_NE(id, "") << "no window";
    std::vector<std::string> lines = Lines(ReadFile(demo.out));
    for (std::string& line : lines) {  // the square of code page 437, as stdout has it in UTF-8
      if (const size_t at = line.find("\u25A0"); at != std::string::npos) line = line.substr(0, at) + "\xFE" + line.substr(at + 3);
    }
    const std::vector<std::string> report = Lines(ReadFile(demo.err));
    EXPECT_NE(ReadFile(demo.err).find(c.expected), std::string::npos) << ReadFile(demo.err);
    lines.insert(lines.end(), report.begin(), report.end());
    EXPECT_EQ(BestMatch(folder, {TextScreenOf(lines)}, 960, 720, WindowId, nullptr, id), 0)
        << "the window never showed the text mode's lines";
    EXPECT_TRUE(demo.Running()) << "the run did not wait for a key";
    Shell("xdotool mousemove --window " + id + " 100 100 key space");
    EXPECT_EQ(demo.Wait(10), 1);
    EXPECT_EQ(WindowId(), "");
  }
}

// Where no window opens, the video drivers SDL tries keep their complaints
// ("error: XDG_RUNTIME_DIR is invalid or not set") to themselves: stderr
// starts with the program's own line. Runs without a display.
TEST(NoWindow, OnlyTheProgramsOwnLinesOnStderr) {
  TempFolder folder;
  CopyFile(GOLDEN_DIR "/jupiter2.pcx", folder / "jupiter2.pcx");
  CopyFile(GOLDEN_DIR "/earth2.pcx", folder / "earth2.pcx");
  Child demo = Start({ORBELINE_BINARY}, folder.path, {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"});
  EXPECT_EQ(demo.Wait(10), 1);
  const std::string err = ReadFile(demo.err);
  EXPECT_EQ(err.rfind("orbeline: ", 0), 0u) << err;
  EXPECT_EQ(err.find("XDG_RUNTIME_DIR"), std::string::npos) << err;
}

}  // namespace
}  // namespace orbeline
