// The demo's cycle, advanced in small steps so that every front (window,
// terminal, browser, headless, benchmark) drives the same code: place the
// spheres, clear, render rows 20..179 with a key poll at each row start,
// print the time, pause two seconds polling the key, again.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "scene/scene.h"
#include "screen/frame.h"
#include "arith/random.h"
#include "driver/pace.h"
#include "render/events.h"
#include "render/floor.h"
#include "render/frame_renderer.h"
#include "render/world.h"

namespace orbeline {

class Platform;
class RowWorkers;

struct CycleOptions {
  bool placeSpheres = true;  // false: keep the scene that is set
  bool pause = true;         // false: the next picture starts at once
  int threads = 1;           // rows rendered at once
  // With several threads, 0 renders the rows of a step as one batch (the
  // fastest). Else a picture starts with one row a thread (after the first
  // picture: the rows that took a quarter of this at the last picture's
  // pace), and each later batch is sized from the pace of the last to take
  // about this long, so the key is polled and the growing picture shown at
  // least that often.
  double batchSeconds = 0;
  // A period PC's pace: each row is shown when that machine would have
  // finished it, on the platform's clock. None, or native: at once.
  std::optional<Pace> pace = std::nullopt;
};

enum class StepResult {
  running,      // more to do in this picture or pause
  pictureDone,  // the time text is printed (the pause, if any, follows)
  pauseDone,    // the pause is over, the next step places a new scene
  keyPressed,   // the run ends
};

class FrameCycle {
 public:
  // The scene's lights and floor must be set up first (the pixel cache is
  // built from them).
  FrameCycle(World& world, Random& random, Frame& frame, Console& console, Platform& platform,
             CycleOptions options);
  ~FrameCycle();

  // Renders at most maxRows image rows, or makes one poll of the pause.
  StepResult Step(int maxRows);
  // Steps until the picture (and the pause, if any) is over or a key ends it.
  StepResult RunPicture();

  float LastFrameTime() const { return frameTime_; }
  // The random state once the picture's spheres are placed, from which its
  // rows draw their numbers: with the scene, it gives the picture again.
  uint64_t PictureRandomState() const { return pictureRandom_; }

 private:
  enum class Phase { start, rows, pause };
  void BeginPicture();
  template <class Tally>
  void RenderRows(int first, int count, Frame& target, Tally& tally);
  StepResult PacedRows(int maxRows);
  StepResult FinishPicture();
  int NextBatch(int remaining) const;
  int FirstBatch() const;
  void PaceBatches(int rows, double seconds);

  World& world_;
  Random& random_;
  Frame& frame_;
  Console& console_;
  Platform& platform_;
  CycleOptions options_;
  std::unique_ptr<RowWorkers> workers_;
  FrameRenderer renderer_;
  std::unique_ptr<Frame> pending_;     // with a pace: the row rendered, not yet due

  Phase phase_ = Phase::start;
  int nextRow_ = firstImageRow;
  int batchRows_ = 1;  // rows of the next batch when paced
  double batchedSeconds_ = 0;  // the render time of the rows batched so far in the picture
  int batchedRows_ = 0;
  float frameStart_ = 0, waitStart_ = 0, frameTime_ = 0;
  std::chrono::steady_clock::time_point growingFrom_{};  // at the native pace: shown as it grows from then
  uint64_t pictureRandom_ = 0;
  double rowsDue_ = 0;  // with a pace: seconds from the start at which the rows so far are done
  bool rowPending_ = false;
  std::vector<FarFloorPixel> far_;
};

// Seconds from start to now on the clock of seconds since midnight; a span
// across midnight counts the day that began.
float ClockDifference(float now, float start);

}  // namespace orbeline
