// A period PC's pace: the presets and their order of speed, rows shown at
// the model's time on a clock that only rests move, the key still seen at
// the start of every row, the printed time and the pause, and pictures
// that are the native ones pixel for pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/frame_cycle.h"
#include "driver/pace.h"
#include "driver/start_up.h"
#include "fronts/demo.h"
#include "platform/i_picture_clock.h"
#include "render/frame_renderer.h"
#include "support.h"

namespace orbeline {
namespace {

TEST(Pace, PresetsByNameAndTheirList) {
  const std::vector<std::string_view> names = Pace::Names();
  EXPECT_EQ(names, (std::vector<std::string_view>{"native", "386dx-33", "486dx-33", "486dx2-66", "pentium-100"}));
  const std::string list = Pace::List();
  size_t at = 0;
  for (std::string_view name : names) {
    ASSERT_TRUE(Pace::Named(name)) << name;
    EXPECT_EQ(Pace::Named(name)->Name(), name);
    EXPECT_EQ(list.compare(at, name.size(), name), 0) << "line of " << name;
    at = list.find('\n', at) + 1;
  }
  EXPECT_EQ(at, list.size()) << "one line each";
  for (const char* unknown : {"", "486", "Native", "386DX-33", "pentium-100 "}) {
    EXPECT_FALSE(Pace::Named(unknown)) << unknown;
  }
}

// A typical row: a third of it sphere, one textured, with its shadow tests.
RowEvents TypicalRow() {
  RowEvents e;
  e[Event::row] = 1;
  e[Event::span] = 2;
  e[Event::floorPixel] = 100;
  e[Event::farFloorPixel] = 10;
  e[Event::emptyPixel] = 100;
  e[Event::spherePixel] = 110;
  e[Event::sphereTest] = 150;
  e[Event::shadowTest] = 1000;
  e[Event::litLamp] = 300;
  e[Event::mirrorRay] = 120;
  e[Event::mirrorBounce] = 10;
  e[Event::textureLookup] = 50;
  return e;
}

TEST(Pace, FasterMachinesTakeLessTimeAndEveryEventCosts) {
  EXPECT_TRUE(Pace::Named("native")->Native());
  EXPECT_EQ(Pace::Named("native")->RowSeconds(TypicalRow()), 0);
  double slower = INFINITY;
  for (const char* name : {"386dx-33", "486dx-33", "486dx2-66", "pentium-100"}) {
    const Pace pace = *Pace::Named(name);
    EXPECT_FALSE(pace.Native());
    const double seconds = pace.RowSeconds(TypicalRow());
    EXPECT_LT(seconds, slower) << name;
    EXPECT_GT(seconds, 0) << name;
    slower = seconds;
    for (int k = 0; k < eventKinds; ++k) {
      RowEvents one;
      one.count[k] = 1;
      EXPECT_GT(pace.RowSeconds(one), 0) << name << ", event " << k;
    }
  }
  // The 486DX2 is the 486DX at twice the clock.
  EXPECT_NEAR(Pace::Named("486dx-33")->RowSeconds(TypicalRow()) / Pace::Named("486dx2-66")->RowSeconds(TypicalRow()),
              66.67 / 33.33, 1e-9);
}

TEST(PictureClock, RestsMoveItToTheNextStepAtLeastOne) {
  PictureClockPlatform clock(86399.98f);
  EXPECT_EQ(clock.ReadClock(), 86399.98f);
  const struct {
    float rest;
    int64_t after;
  } cases[] = {{0, 1}, {0.004f, 2}, {0.01f, 3}, {0.011f, 5}, {2.0f, 205}};
  for (const auto& c : cases) {
    clock.Idle(c.rest);
    EXPECT_EQ(clock.Hundredths(), c.after) << c.rest;
  }
  EXPECT_EQ(clock.ReadClock(), 2.03f);  // across midnight
}

// The picture clock, with a key that comes at a set step of it.
struct KeyAtPlatform : PictureClockPlatform {
  KeyAtPlatform() : PictureClockPlatform(1000) {}
  int64_t keyAt = -1;  // the key waits from this step on
  int polls = 0;
  std::vector<int64_t> rowShown;  // the step at which each row was shown
  bool PollKey() override {
    ++polls;
    return keyAt >= 0 && Hundredths() >= keyAt;
  }
  void Present(const Frame&, bool urgent) override {
    if (!urgent) rowShown.push_back(Hundredths());
  }
};

struct PacedDemo {
  PacedDemo(const char* pace, int threads = 1) : demo(std::make_unique<Demo>()) {
    test::PrepareDemo(*demo, GOLDEN_DIR, 4.0);
    cycle = std::make_unique<FrameCycle>(demo->world, demo->random, demo->frame, demo->console, platform,
                                         CycleOptions{.pause = true, .threads = threads, .pace = Pace::Named(pace)});
  }
  // Steps until result comes; false if another result ended the run.
  bool StepUntil(StepResult wanted) {
    for (StepResult r; (r = cycle->Step(imageRows)) != wanted;) {
      if (r == StepResult::keyPressed) return false;
    }
    return true;
  }
  KeyAtPlatform platform;
  std::unique_ptr<Demo> demo;
  std::unique_ptr<FrameCycle> cycle;
};

// The seconds of each row of the first picture of PacedDemo's scene at pace.
std::vector<double> RowTimes(const char* pace) {
  auto demo = std::make_unique<Demo>();
  test::PrepareDemo(*demo, GOLDEN_DIR, 4.0);
  PlaceSpheres(demo->world.scene, demo->random);
  FrameRenderer renderer(demo->world);
  renderer.StartPicture();
  std::vector<double> times;
  for (int r = firstImageRow; r <= lastImageRow; ++r) {
    std::vector<FarFloorPixel> far;
    RowEvents events;
    renderer.RenderRow(r, demo->frame, far, events);
    times.push_back(Pace::Named(pace)->RowSeconds(events));
  }
  return times;
}

// Each row is shown at the first step of the clock at or after the time its
// rows took on the machine; the printed time is the elapsed time; the
// pause is still 2 s and a little.
TEST(PacedCycle, RowsAppearAtTheModelsTime) {
  PacedDemo paced("486dx2-66");
  ASSERT_TRUE(paced.StepUntil(StepResult::pictureDone));
  const std::vector<double> times = RowTimes("486dx2-66");
  ASSERT_EQ(paced.platform.rowShown.size(), size_t(imageRows));
  // The elapsed time is a difference of float clock readings near 1000 s,
  // which are 6e-5 s apart: a row due that close to a step may come one
  // step later.
  constexpr double clockGrain = 1e-4;
  double due = 0;
  for (int k = 0; k < imageRows; ++k) {
    due += times[size_t(k)];
    const double shown = double(paced.platform.rowShown[size_t(k)]) / 100;
    EXPECT_GE(shown + clockGrain, due) << "row " << firstImageRow + k << " came early";
    EXPECT_LT(shown, due + 0.01 + clockGrain) << "row " << firstImageRow + k << " came late";
  }
  EXPECT_GT(due, 0.2) << "a period picture takes its time";
  EXPECT_NEAR(paced.cycle->LastFrameTime(), double(paced.platform.Hundredths()) / 100, clockGrain);
  EXPECT_NEAR(paced.cycle->LastFrameTime(), std::ceil((due - clockGrain) * 100) / 100, 0.01 + clockGrain);
  EXPECT_EQ(paced.platform.polls, imageRows) << "one key poll at each row start";
  const int64_t pictureEnd = paced.platform.Hundredths();
  ASSERT_TRUE(paced.StepUntil(StepResult::pauseDone));
  EXPECT_EQ(paced.platform.Hundredths() - pictureEnd, 201);
}

// A key pressed while a row takes its time at the slowest pace ends the run
// at the next row start, before that row or any later one is shown.
TEST(PacedCycle, KeyIsSeenWithinOneRowAtASlowPace) {
  const std::vector<double> times = RowTimes("386dx-33");
  for (const int64_t keyAt : {1, 150, 400}) {
    SCOPED_TRACE(keyAt);
    PacedDemo paced("386dx-33");
    paced.platform.keyAt = keyAt;
    EXPECT_FALSE(paced.StepUntil(StepResult::pictureDone)) << "the picture was finished";
    const int64_t seen = paced.platform.Hundredths();
    const size_t shown = paced.platform.rowShown.size();
    ASSERT_LT(shown, size_t(imageRows));
    // The key was seen at the start of the first row after it came.
    EXPECT_EQ(paced.platform.polls, int(shown) + 1);
    EXPECT_GE(seen, keyAt);
    EXPECT_LE(double(seen - keyAt) / 100, times[shown - (shown > 0)] + 0.01 + 1e-6);
  }
}

// The window's and the terminal's cycle at a pace: rows take the machine's
// time, a key ends it within a row, and the platform is closed.
TEST(PacedCycle, TheDemoFrontsRunAtThePace) {
  bool closed = false;
  struct Closing : KeyAtPlatform {
    bool* closed;
    void SetScreenMode(ScreenMode mode) override {
      if (mode == ScreenMode::text) *closed = true;
    }
  } closing;
  closing.keyAt = 100;  // a second into the first picture
  closing.closed = &closed;
  Options options;
  options.seed = 4.0;
  options.mapFolders = {GOLDEN_DIR};
  options.threads = 4;
  options.pace = Pace::Named("386dx-33");
  EXPECT_EQ(RunDemo(closing, options), 0);
  EXPECT_TRUE(closed);
  EXPECT_GT(closing.rowShown.size(), 0u);
  EXPECT_LT(closing.rowShown.size(), 10u) << "a 386 draws fewer than ten rows a second";
  EXPECT_LE(closing.Hundredths(), 100 + 30);
}

// With a pace, the pictures are the native ones, far floor noise included,
// and their times are the same for any number of threads.
TEST(PacedCycle, PicturesAndTimesAreThoseOfAnyThreadCount) {
  auto native = std::make_unique<Demo>();
  test::PrepareDemo(*native, GOLDEN_DIR, 4.0);
  test::QuietPlatform quiet;
  FrameCycle cycle(native->world, native->random, native->frame, native->console, quiet,
                   {.pause = false, .threads = 1});
  PacedDemo one("pentium-100", 1), four("pentium-100", 4);
  for (int picture = 1; picture <= 3; ++picture) {
    cycle.RunPicture();
    ASSERT_TRUE(one.StepUntil(StepResult::pauseDone));
    ASSERT_TRUE(four.StepUntil(StepResult::pauseDone));
    for (const PacedDemo* paced : {&one, &four}) {
      EXPECT_EQ(std::memcmp(paced->demo->frame.pixels[20], native->frame.pixels[20], 160 * Frame::width), 0)
          << "picture " << picture;
    }
    EXPECT_EQ(one.cycle->LastFrameTime(), four.cycle->LastFrameTime()) << "picture " << picture;
  }
  EXPECT_EQ(one.demo->random.State(), native->random.State());
}

}  // namespace
}  // namespace orbeline
