// The demo in a real window, checked from outside as a user sees it: the
// picture on screen is the rendered frame through the ramp palette, a key
// ends the run, and the banner stays on the terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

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

// Pixels of picture lines 20..179 whose window colour differs from the
// palette colour of the rendered index. The default window is 960 x 720:
// a frame pixel covers 3 columns and 3.6 lines.
int Mismatches(const Image& shot, const Image& expected) {
  int wrong = 0;
  for (int y = 20; y < 180; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int wx = 3 * x + 1, wy = int(3.6 * y + 1.8);
      for (int c = 0; c < 3; ++c) {
        wrong += shot.rgb[3 * (wy * shot.width + wx) + c] != expected.rgb[3 * (y * 320 + x) + c];
      }
    }
  }
  return wrong;
}

TEST(Window, ShowsTheRenderedFrameAndEndsOnAKey) {
  if (!WindowTestsEnabled()) GTEST_SKIP() << "needs an X display (runs under Xvfb)";
  TempFolder folder;
  CopyFile(GOLDEN_DIR "/jupiter2.pcx", folder / "jupiter2.pcx");
  CopyFile(GOLDEN_DIR "/earth2.pcx", folder / "earth2.pcx");
  ASSERT_EQ(RunToEnd({ORBELINE_BINARY, "--frames", "1", "--seed", "3", "--output", "expected"}, folder.path), 0);
  const Image expected = ReadPng(folder / "expected/frame-0001.png");
  ASSERT_EQ(expected.width, 320);

  Child demo = Start({ORBELINE_BINARY, "--seed", "3"}, folder.path);
  std::string id;
  int best = -1;
  for (int attempt = 0; attempt < 200 && best != 0; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (id.empty()) id = WindowId();
    if (id.empty()) continue;
    Shell("import -window " + id + " " + folder / "shot.png" + " 2>/dev/null");
    const Image shot = ReadPng(folder / "shot.png");
    if (shot.width != 960 || shot.height != 720) continue;
    best = Mismatches(shot, expected);
  }
  EXPECT_EQ(best, 0) << "the window never showed the rendered frame";

  Shell("xdotool mousemove --window " + id + " 100 100 key space");
  EXPECT_EQ(demo.Wait(10), 0);
  EXPECT_EQ(WindowId(), "") << "the window is still open";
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

}  // namespace
}  // namespace orbeline
