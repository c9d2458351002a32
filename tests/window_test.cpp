// The demo in a real window, checked from outside as a user sees it: the
// picture on screen is the rendered frame through the ramp palette, laid
// out whole for the window's size, a key ends the run, and the banner stays
// on the terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "palette/ramp_palette.h"
#include "support.h"

namespace orbeline {
namespace {

using namespace test;

bool WindowTestsEnabled() { return std::getenv("ORBELINE_WINDOW_TEST") && std::getenv("DISPLAY"); }

std::string Shell(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

std::string WindowId() {
  std::string id = Shell("xdotool search --classname '^orbeline$' 2>/dev/null | head -n 1");
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
}

// Where the frame lies in a window of that size: the largest rectangle of
// the monitor's 4:3 shape, centred, with black bars beside it.
struct Layout {
  double left, top, width, height;
  explicit Layout(int w, int h)
      : left(w * 3 > h * 4 ? (w - h * 4.0 / 3) / 2 : 0), top(w * 3 > h * 4 ? 0 : (h - w * 3.0 / 4) / 2),
        width(w - 2 * left), height(h - 2 * top) {}
};

// Window pixels that differ from the frame through the palette, sampled at
// the middle of each frame pixel, and bar pixels that are not black. The
// digits of the time text differ from run to run; its "s" cell is compared.
int Mismatches(const Image& shot, const Image& expected) {
  const Layout layout(shot.width, shot.height);
  auto at = [&](const Image& image, int x, int y, int c) { return image.rgb[3 * (y * image.width + x) + c]; };
  int wrong = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = y < 8 ? 40 : 0; x < 320; ++x) {
      const int wx = int(layout.left + (x + 0.5) * layout.width / 320);
      const int wy = int(layout.top + (y + 0.5) * layout.height / 200);
      for (int c = 0; c < 3; ++c) wrong += at(shot, wx, wy, c) != at(expected, x, y, c);
    }
  }
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const bool bar = x < layout.left - 1 || x > layout.left + layout.width ||
                       y < layout.top - 1 || y > layout.top + layout.height;
      for (int c = 0; c < 3 && bar; ++c) wrong += at(shot, x, y, c) != 0;
    }
  }
  return wrong;
}

std::vector<Image> ExpectedFrames(const TempFolder& folder, const std::string& seed) {
  Shell("rm -rf " + folder / "expected");
  EXPECT_EQ(RunToEnd({ORBELINE_BINARY, "--frames", "3", "--seed", seed, "--output", "expected"}, folder.path), 0);
  std::vector<Image> expected;
  for (const char* name : {"frame-0001.png", "frame-0002.png", "frame-0003.png"}) {
    expected.push_back(ReadPng(folder / "expected/" + name));
    EXPECT_EQ(expected.back().width, 320);
  }
  return expected;
}

// The fewest mismatches of the demo's window against any of the expected
// frames, over shots taken for up to 10 s (0 once a shot matches), at a
// window size of width x height, asked for with resizeWidth x resizeHeight
// where those are given. The window is looked up at every attempt (SDL may
// make it again for the renderer it opens); id is the last one found.
int BestMatch(const TempFolder& folder, const std::vector<Image>& expected, int width, int height,
              int resizeWidth, int resizeHeight, std::string& id) {
  int best = -1;
  for (int attempt = 0; attempt < 200 && best != 0; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    id = WindowId();
    if (id.empty()) continue;
    // import now and then never returns (the window it was given may be
    // made again meanwhile); the next attempt takes a fresh shot.
    Shell("timeout 5 import -window " + id + " " + folder / "shot.png" + " 2>/dev/null");
    const Image shot = ReadPng(folder / "shot.png");
    if (shot.width != width || shot.height != height) {
      if (resizeWidth) {
        Shell("xdotool windowsize " + id + " " + std::to_string(resizeWidth) + " " + std::to_string(resizeHeight));
      }
      continue;
    }
    for (const Image& frame : expected) {
      const int wrong = Mismatches(shot, frame);
      if (best < 0 || wrong < best) best = wrong;
    }
  }
  return best;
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
    const int best = BestMatch(folder, expected, c.width, c.height, c.resizeWidth, c.resizeHeight, id);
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
  for (int attempt = 0; attempt < 100 && id.empty(); ++attempt) {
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
  EXPECT_EQ(BestMatch(folder, ExpectedFrames(folder, seed), 960, 720, 0, 0, id), 0)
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
  for (int attempt = 0; attempt < 100 && id.empty(); ++attempt) {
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

TEST(Window, MissingTextureReportsInTextModeWithoutWaiting) {
  if (!WindowTestsEnabled()) GTEST_SKIP() << "needs an X display (runs under Xvfb)";
  TempFolder folder;
  Child demo = Start({ORBELINE_BINARY}, folder.path);
  EXPECT_EQ(demo.Wait(10), 1);
  const std::string err = ReadFile(demo.err);
  EXPECT_NE(err.find("File not found (looking for jupiter2.pcx in " + MapFoldersTried(folder.path) + ")"), std::string::npos) << err;
  EXPECT_NE(err.find("Hit any key to return to system"), std::string::npos) << err;
  EXPECT_EQ(WindowId(), "");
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
