// The demo as a screensaver, under Xvfb: drawn into a window that another
// program made (its child window, as a daemon hands over a window without
// children) or on the root window, the picture is the headless frame
// through the palette, letterboxed to the window and following its size;
// SIGTERM ends the run with status 0. And the same under Debian's own
// screensaver daemon.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support.h"
#include "window_shots.h"

namespace orbeline {
namespace {

using namespace test;

#ifndef OTHER_WINDOW
#define OTHER_WINDOW ""  // a build without the window
#endif

bool WindowTestsEnabled() {
  return *OTHER_WINDOW && std::getenv("ORBELINE_WINDOW_TEST") && std::getenv("DISPLAY");
}

const char* const banner =
    "ORBELINE G version 2.1 by Mervo\nLoading texture maps...\n \u25A0 jupiter...\n \u25A0 earth...\n";

struct OtherWindow {
  Child program;
  std::string top, child;  // the top-level window and its child, 0x...
};

OtherWindow MakeOtherWindow(const TempFolder& folder, int width, int height) {
  OtherWindow other{Start({OTHER_WINDOW, std::to_string(width), std::to_string(height)}, folder.path), "", ""};
  for (int attempt = 0; attempt < 600 && other.child.empty(); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::istringstream(ReadFile(other.program.out)) >> other.top >> other.child;
  }
  return other;
}

TEST(Screensaver, DrawsInAnotherProgramsWindowFollowingItsSizeUntilSigterm) {
  if (!WindowTestsEnabled()) GTEST_SKIP() << "needs an X display (runs under Xvfb)";
  TempFolder folder;
  CopyFile(GOLDEN_DIR "/jupiter2.pcx", folder / "jupiter2.pcx");
  CopyFile(GOLDEN_DIR "/earth2.pcx", folder / "earth2.pcx");
  const std::vector<Image> expected = ExpectedFrames(folder, "3");
  // The window by its number on the command line (after --root, as a
  // screensaver settings' preview adds it), or as a daemon names it (--root
  // then means that window).
  for (const bool fromEnvironment : {false, true}) {
    SCOPED_TRACE(fromEnvironment ? "XSCREENSAVER_WINDOW" : "--window-id");
    OtherWindow other = MakeOtherWindow(folder, 700, 400);
    ASSERT_NE(other.child, "") << "the other program made no window";
    Child demo = fromEnvironment
                     ? Start({ORBELINE_BINARY, "--root", "--seed", "3"}, folder.path,
                             {"XSCREENSAVER_WINDOW=" + other.child})
                     : Start({ORBELINE_BINARY, "--root", "--seed", "3", "--window-id", other.child}, folder.path);
    const auto child = [&] { return other.child; };
    std::string id;
    EXPECT_EQ(BestMatch(folder, expected, 700, 400, child, nullptr, id), 0) << "at 700 x 400";
    // Made taller than wide by its owner: bars above and below.
    Shell("xdotool windowsize " + other.top + " 400 700");
    EXPECT_EQ(BestMatch(folder, expected, 400, 700, child, nullptr, id), 0) << "at 400 x 700";
    EXPECT_TRUE(demo.Running()) << "the demo ended before it was told to";
    kill(demo.pid, SIGTERM);
    EXPECT_EQ(demo.Wait(10), 0);
    EXPECT_EQ(ReadFile(demo.out), banner);
    EXPECT_EQ(ReadFile(demo.err), "");
    kill(other.program.pid, SIGKILL);
    other.program.Wait(10);
  }
}

TEST(Screensaver, DrawsOnTheRootWindow) {
  if (!WindowTestsEnabled()) GTEST_SKIP() << "needs an X display (runs under Xvfb)";
  TempFolder folder;
  CopyFile(GOLDEN_DIR "/jupiter2.pcx", folder / "jupiter2.pcx");
  CopyFile(GOLDEN_DIR "/earth2.pcx", folder / "earth2.pcx");
  const std::vector<Image> expected = ExpectedFrames(folder, "3");
  Child demo = Start({ORBELINE_BINARY, "--root", "--seed", "3"}, folder.path, {"XSCREENSAVER_WINDOW"});
  std::string id;
  EXPECT_EQ(BestMatch(folder, expected, 1280, 1024, [] { return std::string("root"); }, nullptr, id), 0);
  kill(demo.pid, SIGTERM);
  EXPECT_EQ(demo.Wait(10), 0);
}

// A window that is not there, and the window going away meanwhile.
TEST(Screensaver, AWindowThatIsNotThereOrGoes) {
  if (!WindowTestsEnabled()) GTEST_SKIP() << "needs an X display (runs under Xvfb)";
  TempFolder folder;
  CopyFile(GOLDEN_DIR "/jupiter2.pcx", folder / "jupiter2.pcx");
  CopyFile(GOLDEN_DIR "/earth2.pcx", folder / "earth2.pcx");
  Child missing = Start({ORBELINE_BINARY, "--window-id", "0x7ffffff0"}, folder.path);
  EXPECT_EQ(missing.Wait(10), 1);
  EXPECT_EQ(ReadFile(missing.err), "orbeline: opening the screensaver's window: No window 0x7ffffff0 on the display\n");

  OtherWindow other = MakeOtherWindow(folder, 320, 200);
  ASSERT_NE(other.child, "");
  Child demo = Start({ORBELINE_BINARY, "--window-id", other.child}, folder.path);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kill(other.program.pid, SIGKILL);  // its windows go with its connection
  other.program.Wait(10);
  EXPECT_EQ(demo.Wait(10), 0) << ReadFile(demo.err);
}

// A map missing: the screensaver's window shows the text mode's lines and
// the report, as stdout and stderr have them, until SIGTERM (status 1).
TEST(Screensaver, ShowsTheReportOfAMissingMapUntilSigterm) {
  if (!WindowTestsEnabled()) GTEST_SKIP() << "needs an X display (runs under Xvfb)";
  TempFolder folder;
  OtherWindow other = MakeOtherWindow(folder, 640, 480);
  ASSERT_NE(other.child, "");
  Child demo = Start({ORBELINE_BINARY, "--window-id", other.child}, folder.path);
  for (int attempt = 0; attempt < 600 && !ReadFile(demo.err).ends_with("Hit any key to return to system\n"); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::vector<std::string> lines = Lines(ReadFile(demo.out));
  for (std::string& line : lines) {  // the square of code page 437, as stdout has it in UTF-8
    if (const size_t at = line.find("\u25A0"); at != std::string::npos) line = line.substr(0, at) + "\xFE" + line.substr(at + 3);
  }
  const std::vector<std::string> report = Lines(ReadFile(demo.err));
  lines.insert(lines.end(), report.begin(), report.end());
  std::string id;
  EXPECT_EQ(BestMatch(folder, {TextScreenOf(lines)}, 640, 480, [&] { return other.child; }, nullptr, id), 0);
  EXPECT_TRUE(demo.Running());
  kill(demo.pid, SIGTERM);
  EXPECT_EQ(demo.Wait(10), 1);
  kill(other.program.pid, SIGKILL);
  other.program.Wait(10);
}

// Debian's xscreensaver daemon, set to the demo and activated, starts it
// with --root and its own window in XSCREENSAVER_WINDOW: the screen shows
// the picture. The daemon starts no hacks as root, so it runs as nobody,
// on a server open to local clients (its own ctest entry).
TEST(ScreensaverDaemon, ShowsThePictureWhenActivated) {
  if (!std::getenv("ORBELINE_DAEMON_TEST") || !std::getenv("DISPLAY")) {
    GTEST_SKIP() << "runs under its own Xvfb (screensaver_daemon_under_xvfb)";
  }
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the daemon as nobody";
  if (Shell("for p in runuser xscreensaver xscreensaver-command; do command -v $p; done | wc -l") != "3\n") {
    GTEST_SKIP() << "needs runuser and xscreensaver";
  }
  if (Shell("runuser -u nobody -- test -x " ORBELINE_BINARY " && echo yes") != "yes\n") {
    GTEST_SKIP() << "nobody cannot run " ORBELINE_BINARY;
  }
  TempFolder home;
  CopyFile(GOLDEN_DIR "/jupiter2.pcx", home / "jupiter2.pcx");
  CopyFile(GOLDEN_DIR "/earth2.pcx", home / "earth2.pcx");
  const std::vector<Image> expected = ExpectedFrames(home, "3");
  std::FILE* settings = std::fopen((home / ".xscreensaver").c_str(), "w");
  ASSERT_NE(settings, nullptr);
  std::fprintf(settings,
               "mode: one\nselected: 0\nprograms: %s --root --seed 3 --maps %s\n"
               "splash: False\nlock: False\nfade: False\nunfade: False\ntimeout: 0:30:00\ndpmsEnabled: False\n",
               ORBELINE_BINARY, home.path.c_str());
  std::fclose(settings);
  Shell("chown -R nobody " + home.path);
  const std::string asNobody = "runuser -u nobody -- env HOME=" + home.path + " ";
  Child daemon = Start({"/bin/sh", "-c", asNobody + "xscreensaver --no-splash --verbose"}, home.path);
  std::string activated;
  for (int attempt = 0; attempt < 300 && activated.find("blanking") == std::string::npos; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    activated = Shell(asNobody + "xscreensaver-command -activate 2>&1");
  }
  EXPECT_NE(activated.find("blanking"), std::string::npos) << activated;
  std::string id;
  EXPECT_EQ(BestMatch(home, expected, 1280, 1024, [] { return std::string("root"); }, nullptr, id), 0)
      << "the screen never showed the picture\n" << ReadFile(daemon.err);
  const std::string log = ReadFile(daemon.err);
  EXPECT_NE(log.find(std::string("forked \"") + ORBELINE_BINARY + " --root"), std::string::npos) << log;
  Shell(asNobody + "xscreensaver-command -exit");
  EXPECT_EQ(daemon.Wait(10), 0);
}

}  // namespace
}  // namespace orbeline
