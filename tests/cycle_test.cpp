// The frame cycle and the session against a scripted machine: the order of
// start-up, the key poll at each row start (and between batches of rows
// with threads), the two-second pause (key first, then clock; exactly 2.0
// keeps pausing), clock readings across midnight, and faults reported in
// text mode or on the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/fault.h"
#include "driver/frame_cycle.h"
#include "driver/row_workers.h"
#include "driver/session.h"
#include "driver/start_up.h"
#include "fronts/demo.h"
#include "platform/platform.h"
#include "screen/day_clock.h"
#include "support.h"

namespace orbeline {
namespace {

// Records every call; the clock and the keys follow a script.
struct ScriptedPlatform : Platform {
  std::vector<std::string> calls;
  std::deque<float> clock;     // readings in turn; the last one repeats
  int keyAtPoll = -1;          // PollKey answers true on this poll (0-based)
  std::function<bool()> key;   // else this answers, where set
  int waitsBeforeKey = 0;      // WaitForKey answers false this often first
  int polls = 0, readings = 0;
  Frame shown{};               // the frame of the last urgent present

  void TextLine(std::string_view line) override { calls.push_back("text " + std::string(line)); }
  void ErrorLine(std::string_view line) override { calls.push_back("error " + std::string(line)); }
  void SetScreenMode(ScreenMode mode) override {
    calls.push_back(mode == ScreenMode::graphics ? "mode graphics" : "mode text");
  }
  void SetColourTable(const Palette&) override { calls.push_back("palette"); }
  void Present(const Frame& frame, bool urgent) override {
    if (urgent) shown = frame;
  }
  bool PollKey() override {
    calls.push_back("key");
    return key ? key() : polls++ == keyAtPoll;
  }
  float ReadClock() override {
    calls.push_back("clock");
    ++readings;
    const float now = clock.front();
    if (clock.size() > 1) clock.pop_front();
    return now;
  }
  void Idle(float) override {}
  bool WaitForKey() override {
    calls.push_back("wait");
    return waitsBeforeKey-- <= 0;
  }

  // The calls from the first one equal to `from`.
  std::vector<std::string> CallsFrom(const std::string& from) const {
    return {std::find(calls.begin(), calls.end(), from), calls.end()};
  }
};

struct Folder : test::TempFolder {
  Folder() {
    test::CopyFile(GOLDEN_DIR "/jupiter2.pcx", *this / "jupiter2.pcx");
    test::CopyFile(GOLDEN_DIR "/earth2.pcx", *this / "earth2.pcx");
  }
};

TEST(StartUp, BannerThenTexturesThenGraphicsMode) {
  Folder folder;
  ScriptedPlatform platform;
  platform.clock = {1234.5f};
  auto demo = std::make_unique<Demo>();
  StartUp(*demo, platform, std::nullopt, {folder.path});
  const std::vector<std::string> expected = {
      "clock", "text ORBELINE G version 2.1 by Mervo", "text Loading texture maps...",
      "text  \xFE jupiter...", "text  \xFE earth...", "mode graphics", "palette"};
  EXPECT_EQ(platform.calls, expected);
  // The seed came from the clock.
  Random fromClock(1234.5f);
  EXPECT_EQ(demo->random(), fromClock());
}

// A session given no seed takes the time of day from its seed clock where
// it names one (a picture clock's run names the machine's), else from the
// platform; a seed given stands.
TEST(Session, TakesItsSeedFromTheSeedClockOrThePlatform) {
  Folder folder;
  ScriptedPlatform machineClock;
  machineClock.clock = {777.25f};
  struct Case {
    std::optional<double> seed;
    Clock* seedClock;
    float seeded;
    int platformReadings;
  } cases[] = {{std::nullopt, nullptr, 1234.5f, 1}, {std::nullopt, &machineClock, 777.25f, 0}, {5.0, &machineClock, 5, 0}};
  for (const Case& c : cases) {
    ScriptedPlatform platform;
    platform.clock = {1234.5f};
    Session session(platform, {.seed = c.seed, .seedClock = c.seedClock, .mapFolders = {folder.path}, .cycle = {}});
    ASSERT_EQ(session.Step(imageRows), SessionState::next);
    Random expected(c.seeded);
    EXPECT_EQ(session.Started()->random(), expected()) << c.seeded;
    EXPECT_EQ(platform.readings, c.platformReadings) << c.seeded;
  }
}

TEST(StartUp, MissingTextureStopsInTextMode) {
  Folder folder;
  std::remove((folder / "earth2.pcx").c_str());
  ScriptedPlatform platform;
  platform.clock = {0};
  auto demo = std::make_unique<Demo>();
  try {
    StartUp(*demo, platform, 1.0, {folder.path});
    FAIL() << "no fault";
  } catch (const Fault& fault) {
    EXPECT_STREQ(fault.what(), "File not found");
    EXPECT_EQ(fault.where, "looking for earth2.pcx in " + folder.path);
    EXPECT_EQ(fault.hint, "");
  }
  EXPECT_EQ(platform.calls.back(), "text  \xFE earth...");
}

struct Cycle {
  explicit Cycle(ScriptedPlatform& platform) {
    StartUp(demo, platform, 1.0, {folder.path});
    platform.calls.clear();
    cycle = std::make_unique<FrameCycle>(demo.world, demo.random, demo.frame, demo.console,
                                         platform, CycleOptions{});
  }
  Folder folder;
  Demo demo;
  std::unique_ptr<FrameCycle> cycle;
};

TEST(FrameCycle, KeyIsPolledAtEveryRowStartAndEndsTheFrame) {
  ScriptedPlatform platform;
  platform.clock = {0};
  Cycle c(platform);
  platform.keyAtPoll = 5;  // the sixth row start
  StepResult result = StepResult::running;
  int steps = 0;
  while ((result = c.cycle->Step(1)) == StepResult::running) ++steps;
  EXPECT_EQ(result, StepResult::keyPressed);
  EXPECT_EQ(steps, 5);  // five rows were drawn
  EXPECT_EQ(std::count(platform.calls.begin(), platform.calls.end(), "key"), 6);
}

TEST(FrameCycle, PauseEndsAfterMoreThanTwoSecondsPollingKeyFirst) {
  ScriptedPlatform platform;
  // Frame start, frame end, pause start, then the pause's readings.
  platform.clock = {100, 100.5f, 100.5f, 101.5f, 102.5f, 102.51f, 200};
  Cycle c(platform);
  EXPECT_EQ(c.cycle->Step(imageRows), StepResult::pictureDone);
  EXPECT_EQ(c.cycle->LastFrameTime(), 0.5f);
  platform.calls.clear();
  std::vector<StepResult> results;
  for (int i = 0; i < 3; ++i) results.push_back(c.cycle->Step(imageRows));
  EXPECT_EQ(results, (std::vector<StepResult>{StepResult::running, StepResult::running,
                                                 StepResult::pauseDone}));
  // 101.5 and 102.5 (exactly 2.0 later) keep pausing; 102.51 ends it.
  EXPECT_EQ(platform.calls, (std::vector<std::string>{"key", "clock", "key", "clock", "key", "clock"}));
}

// The pause compares the clock's span unrounded: 2.13 - 0.13 is
// 2.0000001192..., which rounds to the float 2, and ends the pause, as a
// span of 2 + 2^-23 across midnight does; a span of exactly 2.0 does not. The printed time is the
// rounded span.
TEST(FrameCycle, PauseComparesTheSpanAtWorkingPrecision) {
  struct Case {
    float waitStart, reading;
    StepResult result;
  };
  const Case cases[] = {{0.13f, 2.13f, StepResult::pauseDone},
                        {86399.8671875f, std::nextafter(1.8671875f, 2.0f), StepResult::pauseDone},
                        {0.5f, 2.5f, StepResult::running},
                        {86399.5f, 1.5f, StepResult::running}};
  for (const Case& k : cases) {
    ScriptedPlatform platform;
    // Frame start and end, pause start, one reading of the pause.
    platform.clock = {k.waitStart - 0.125f, k.waitStart, k.waitStart, k.reading, k.reading + 5};
    Cycle c(platform);
    ASSERT_EQ(c.cycle->Step(imageRows), StepResult::pictureDone);
    EXPECT_EQ(c.cycle->Step(imageRows), k.result) << k.waitStart << " to " << k.reading;
  }
  EXPECT_EQ(ClockDifference(2.13f, 0.13f), 2.0f);
}

TEST(FrameCycle, KeyInThePauseEndsTheRun) {
  ScriptedPlatform platform;
  platform.clock = {0};
  Cycle c(platform);
  platform.keyAtPoll = imageRows;  // the first poll after the last row
  StepResult result;
  while ((result = c.cycle->Step(imageRows)) == StepResult::running) {
  }
  EXPECT_EQ(result, StepResult::pictureDone);
  EXPECT_EQ(c.cycle->Step(imageRows), StepResult::keyPressed);
}

TEST(FrameCycle, ClockSpansAcrossMidnight) {
  EXPECT_EQ(ClockDifference(0.125f, 86399.875f), 0.25f);
  EXPECT_EQ(ClockDifference(5, 3), 2);
  ScriptedPlatform platform;
  // The frame spans midnight; the pause starts just before it.
  platform.clock = {86399.5f, 0.25f, 86399.5f, 1.5f, 1.51f};
  Cycle c(platform);
  EXPECT_EQ(c.cycle->Step(imageRows), StepResult::pictureDone);
  EXPECT_EQ(c.cycle->LastFrameTime(), 0.75f);
  EXPECT_EQ(c.cycle->Step(imageRows), StepResult::running);    // 2.0 s: still pausing
  EXPECT_EQ(c.cycle->Step(imageRows), StepResult::pauseDone);  // 2.01 s
}

// With several threads the demo renders a picture in batches with a key
// poll before each: a key is seen within every picture, the first and one
// after a picture that took 0.00 s. The first picture's first batch is one
// row a thread, so it polls again before it is done; a later picture's
// first batch holds the rows that took a quarter of a batch's time at the
// last picture's pace, which may be all of them on a quick machine, so
// only its first poll is sure to come while it is under way.
TEST(Session, KeyIsSeenWithinEveryPictureWithThreads) {
  // Readings: picture 1 starts, ends (0.00 s), its pause starts, the pause
  // ends at once (2.5 s); picture 2 starts.
  for (const int pictureStart : {1, 5}) {
    SCOPED_TRACE(pictureStart);
    ScriptedPlatform platform;
    platform.clock = {0, 0, 0, 2.5f};
    int pollsInPicture = 0;
    const int keyAtPoll = pictureStart == 1 ? 2 : 1;
    platform.key = [&] { return platform.readings >= pictureStart && ++pollsInPicture == keyAtPoll; };
    Options options;
    options.seed = 1.0;
    options.mapFolders = {GOLDEN_DIR};
    options.threads = 4;
    EXPECT_EQ(RunDemo(platform, options), 0);
    EXPECT_EQ(platform.readings, pictureStart) << "the picture was done before the key was seen";
    EXPECT_EQ(pollsInPicture, keyAtPoll);
    EXPECT_EQ(platform.calls.back(), "mode text");
  }
}

// At the native pace a picture is shown once it is done, with its time, and
// while it grows only after it has taken a display frame: no present holds
// back the rows of a picture that is soon done. Polls that take longer than
// a display frame make the second picture longer than one, even where its
// rows are one batch after a single poll, and it is shown growing.
TEST(FrameCycle, NativePictureIsShownWhenDoneOrAsItGrowsAfterADisplayFrame) {
  struct TimedPresents : ScriptedPlatform {
    using Steady = std::chrono::steady_clock;
    Steady::time_point start;
    std::vector<std::pair<double, bool>> presents;  // seconds into the picture, urgent
    int slowPolls = 0;
    float ReadClock() override {
      if (presents.empty() || presents.back().second) start = Steady::now();  // a picture's first reading
      return ScriptedPlatform::ReadClock();
    }
    void Present(const Frame& frame, bool urgent) override {
      presents.emplace_back(std::chrono::duration<double>(Steady::now() - start).count(), urgent);
      ScriptedPlatform::Present(frame, urgent);
    }
    bool PollKey() override {
      if (slowPolls > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return ScriptedPlatform::PollKey();
    }
  };
  auto demo = std::make_unique<Demo>();
  test::PrepareDemo(*demo, GOLDEN_DIR, 2.0);
  TimedPresents platform;
  platform.clock = {1.0f};
  FrameCycle cycle(demo->world, demo->random, demo->frame, demo->console, platform,
                   {.pause = false, .threads = 4, .batchSeconds = 1.0 / 120});
  for (const int slow : {0, 1}) {
    platform.slowPolls = slow;
    platform.presents.clear();
    cycle.RunPicture();
    ASSERT_FALSE(platform.presents.empty());
    EXPECT_TRUE(platform.presents.back().second) << slow;  // done, with its time
    const size_t growing = platform.presents.size() - 1;
    for (size_t i = 0; i < growing; ++i) {
      EXPECT_FALSE(platform.presents[i].second);
      EXPECT_GE(platform.presents[i].first, displayFrameSeconds) << slow << " " << i;
    }
    if (slow) {
      EXPECT_GE(growing, 1u);
    }
  }
}

// Batches of any size draw the pictures one batch would, the far floor's
// random numbers included.
TEST(FrameCycle, PacedBatchesDrawTheSamePictures) {
  auto render = [](double batchSeconds, int threads) {
    auto demo = std::make_unique<Demo>();
    test::PrepareDemo(*demo, GOLDEN_DIR, 7.0);
    test::QuietPlatform platform;
    FrameCycle cycle(demo->world, demo->random, demo->frame, demo->console, platform,
                     {.pause = false, .threads = threads, .batchSeconds = batchSeconds});
    std::vector<uint8_t> pixels;
    for (int picture = 0; picture < 2; ++picture) {
      while (cycle.Step(imageRows) != StepResult::pictureDone) {
      }
      const uint8_t* first = &demo->frame.pixels[0][0];
      pixels.insert(pixels.end(), first, first + sizeof demo->frame.pixels);
    }
    return pixels;
  };
  const std::vector<uint8_t> expected = render(0, 1);
  // One row a batch, about 1/120 s a batch, and batches that double.
  for (const double batchSeconds : {1e-12, 1.0 / 120, 1e9}) {
    EXPECT_TRUE(render(batchSeconds, 4) == expected) << batchSeconds;
  }
}

// Batches that follow each other within microseconds, two rows each, on
// more threads than rows: a helper that wakes late finds the rows taken and
// must never render into a batch that has begun since; the batch still ends
// as soon as its rows are done.
TEST(RowWorkers, ShortBatchesBackToBackDrawWhatOneThreadDraws) {
  auto demo = std::make_unique<Demo>();
  test::PrepareDemo(*demo, GOLDEN_DIR, 3.0);
  PlaceSpheres(demo->world.scene, demo->random);
  FrameRenderer renderer(demo->world);
  renderer.StartPicture();
  auto expected = std::make_unique<Frame>(), frame = std::make_unique<Frame>();
  std::vector<FarFloorPixel> expectedFar, far;
  NoEvents uncounted;
  for (int r = firstImageRow; r <= lastImageRow; ++r) renderer.RenderRow(r, *expected, expectedFar, uncounted);
  RowWorkers workers(12);
  for (int round = 0; round < 20; ++round) {
    *frame = Frame{};
    far.clear();
    for (int r = firstImageRow; r <= lastImageRow; r += 2) workers.Render(renderer, *frame, r, 2, far);
    ASSERT_EQ(std::memcmp(frame->pixels, expected->pixels, sizeof frame->pixels), 0) << round;
    ASSERT_EQ(far.size(), expectedFar.size()) << round;
    for (size_t i = 0; i < far.size(); ++i) {
      ASSERT_TRUE(far[i].x == expectedFar[i].x && far[i].line == expectedFar[i].line) << round << " " << i;
    }
  }
}

// A fault in a row, on whichever thread renders it, ends the run through
// the fatal error report in graphics mode: the message and the prompt on
// the frame and shown, then on the error lines, a wait for a key (asked
// again until one comes), then the text mode; status 1.
TEST(Session, FaultInARowIsReportedOnTheFrameWithThreads) {
  Folder folder;
  ScriptedPlatform platform;
  for (int i = 0; i < 100; ++i) platform.clock.push_back(3.0f * float(i));  // every pause ends at once
  int polls = 0;
  platform.key = [&] { return ++polls > 10000; };  // a run without the fault ends
  platform.waitsBeforeKey = 2;
  Options options;
  options.seed = 1.0;
  options.mapFolders = {folder.path};
  options.threads = 4;
  Session session(platform, DemoSession(options));
  ASSERT_EQ(session.Step(imageRows), SessionState::next);
  // Texels no map file holds: a lit textured pixel is out of range.
  int16_t* texels = &session.Started()->world.textures.texels[0][0][0];
  std::fill(texels, texels + sizeof session.Started()->world.textures.texels / sizeof *texels, int16_t(-32768));
  std::vector<SessionState> states;
  while (states.size() < 1000 && (states.empty() || states.back() != SessionState::ended)) {
    states.push_back(session.Step(imageRows));
  }
  EXPECT_EQ(std::count(states.begin(), states.end(), SessionState::waiting), 3);
  EXPECT_EQ(states.back(), SessionState::ended);
  EXPECT_EQ(session.ExitStatus(), 1);
  EXPECT_EQ(session.FaultText(), "Overflow (RenderFrame)\nHit any key to return to system\n");
  EXPECT_EQ(platform.CallsFrom("error "),
            (std::vector<std::string>{"error ", "error Overflow (RenderFrame)",
                                      "error Hit any key to return to system", "wait", "wait", "wait",
                                      "mode text"}));

  auto expected = std::make_unique<Frame>();
  Console console;
  ClearScreen(*expected, console);
  SetTextColour(console, 255);
  PrintLine(*expected, console, "Overflow (RenderFrame)");
  PrintLine(*expected, console, "Hit any key to return to system");
  EXPECT_EQ(std::memcmp(platform.shown.pixels, expected->pixels, 16 * Frame::width), 0)
      << "text rows 1 and 2 are not the message and the prompt";
}

// Before the graphics mode, a fault is reported on the error lines alone
// (the hint among them), the frame untouched; a map that its reader
// rejects ends the run with one line and no wait.
TEST(Session, StartUpFaultsInTextMode) {
  struct Case {
    const char* name;
    std::string earth;  // the bytes of earth2.pcx; empty: none there
    std::vector<std::string> lines;
    SessionState afterStart;
  };
  const std::string notPcx = "this is no PCX file\n";
  Folder folder;
  const Case cases[] = {
      {"missing", "", {"error ", "error File not found (looking for earth2.pcx in " + folder.path + ")",
                       "error Hit any key to return to system", "wait", "mode text"},
       SessionState::waiting},
      {"rejected", notPcx, {"mode text", "error orbeline: " + folder / "earth2.pcx: "}, SessionState::ended},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove((folder / "earth2.pcx").c_str());
    if (!c.earth.empty()) std::ofstream(folder / "earth2.pcx") << c.earth;
    ScriptedPlatform platform;
    platform.clock = {0};
    Session session(platform, {.seed = 1.0, .mapFolders = {folder.path}, .cycle = {}});
    EXPECT_EQ(session.Step(imageRows), c.afterStart);
    EXPECT_EQ(session.Step(imageRows), SessionState::ended);
    EXPECT_EQ(session.Step(imageRows), SessionState::ended);
    EXPECT_EQ(session.ExitStatus(), 1);
    std::vector<std::string> lines = platform.CallsFrom(c.lines.front());
    if (c.afterStart == SessionState::ended) lines.back().resize(c.lines.back().size());  // the reason left out
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(std::count(platform.calls.begin(), platform.calls.end(), "mode graphics"), 0);
    const Frame blank{};
    EXPECT_EQ(std::memcmp(platform.shown.pixels, blank.pixels, sizeof blank.pixels), 0);
  }
}

// A run without a key to wait for: what went wrong is thrown out as it
// came, after the text mode is back, and nothing is printed.
TEST(Session, FaultsGoToTheCallerWhenNotReported) {
  Folder folder;
  std::remove((folder / "jupiter2.pcx").c_str());
  ScriptedPlatform platform;
  platform.clock = {0};
  Session session(platform, {.seed = 1.0, .mapFolders = {folder.path}, .cycle = {}, .reportFaults = false});
  EXPECT_THROW(session.Step(imageRows), Fault);
  EXPECT_EQ(session.State(), SessionState::ended);
  EXPECT_EQ(session.ExitStatus(), 1);
  EXPECT_EQ(platform.calls.back(), "mode text");
  EXPECT_EQ(std::count_if(platform.calls.begin(), platform.calls.end(),
                          [](const std::string& call) { return call.starts_with("error"); }),
            0);
}

// Start-up, a picture, its pause, the next picture, a key: the states the
// steps report, and the text mode at the end with status 0.
TEST(Session, StepsThroughPicturesAndPausesToTheKey) {
  Folder folder;
  ScriptedPlatform platform;
  platform.clock = {10, 10.5f, 10.5f, 12, 13, 13};
  Session session(platform, {.seed = 1.0, .mapFolders = {folder.path}, .cycle = {}});
  std::vector<SessionState> states = {session.Step(imageRows)};
  for (int i = 0; i < 3; ++i) states.push_back(session.Step(imageRows));
  EXPECT_EQ(states, (std::vector<SessionState>{SessionState::next, SessionState::picture,
                                               SessionState::pausing, SessionState::next}));
  EXPECT_EQ(session.LastFrameTime(), 0.5f);
  platform.keyAtPoll = platform.polls + 2;  // the third row start
  EXPECT_EQ(session.Step(1), SessionState::rendering);
  EXPECT_EQ(session.Step(1), SessionState::rendering);
  EXPECT_EQ(session.Step(1), SessionState::ended);
  EXPECT_EQ(session.ExitStatus(), 0);
  EXPECT_EQ(session.FaultText(), "");
  EXPECT_EQ(platform.calls.back(), "mode text");
  EXPECT_EQ(session.LastFrameTime(), 0);
}

TEST(Clock, StepsOfAHundredthFromTheStartUpTimeOnASteadyCount) {
  constexpr int64_t second = 1000000000;
  const struct {
    int64_t start, elapsed;
    float reading;
  } cases[] = {
      {0, 0, 0},
      {3600 * second + 4999999, 0, 3600.0f},                 // floored to 1/100 s
      {3600 * second + 4999999, 5000001, 3600.01f},          // the start's fraction counts
      {86399 * second + 990000000, 20000000, 0.01f},         // 0 again at midnight
      {86399 * second, 2 * 86400 * second + 5 * second, 4},  // days later
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DayClock(c.start, c.elapsed), c.reading) << c.start << " + " << c.elapsed;
  }
}

// The wall clock set back an hour during a run: the time printed on the
// picture is still its render time (a count from the time of day at
// start-up), not a day less an hour ("%82800.00s").
TEST(Clock, SettingTheWallClockBackLeavesThePrintedTime) {
  test::TempFolder folder;
  test::CopyFile(GOLDEN_DIR "/jupiter2.pcx", folder / "jupiter2.pcx");
  test::CopyFile(GOLDEN_DIR "/earth2.pcx", folder / "earth2.pcx");
  // The sanitizers' runtime wants to be loaded first; here it need not be.
  ASSERT_EQ(test::RunToEnd({ORBELINE_BINARY, "--frames", "1", "--seed", "3", "--output", "out"}, folder.path,
                           {"LD_PRELOAD=" CLOCK_SET_BACK, "ASAN_OPTIONS=verify_asan_link_order=0"}),
            0);
  const test::Image frame = test::ReadPng(folder / "out/frame-0001.png");
  ASSERT_EQ(frame.width, 320);
  // The first cell of "##.##s  " is blank for a time under 10 s.
  int marked = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) marked += frame.indices[size_t(y * 320 + x)] != 0;
  }
  EXPECT_EQ(marked, 0) << "the printed time is 10 s or more";
}

}  // namespace
}  // namespace orbeline
