#include "driver/frame_cycle.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "driver/row_workers.h"
#include "arith/numeric.h"
#include "platform/platform.h"

namespace orbeline {

namespace {

// now - start at working precision, a span across midnight counting the
// day that began.
X ClockSpan(float now, float start) {
  X difference = X(now) - start;
  if (difference < 0) difference += 86400;
  return difference;
}

}  // namespace

float ClockDifference(float now, float start) { return float(ClockSpan(now, start)); }

FrameCycle::FrameCycle(World& world, Random& random, Frame& frame, Console& console,
                       Platform& platform, CycleOptions options)
    : world_(world), random_(random), frame_(frame), console_(console), platform_(platform),
      options_(options), renderer_(world) {
  if (options_.threads > 1) workers_ = std::make_unique<RowWorkers>(options_.threads);
  if (options_.pace && options_.pace->Native()) options_.pace.reset();
  if (options_.pace) pending_ = std::make_unique<Frame>();
}

FrameCycle::~FrameCycle() = default;

void FrameCycle::BeginPicture() {
  if (options_.placeSpheres) PlaceSpheres(world_.scene, random_);
  pictureRandom_ = random_.State();
  ClearScreen(frame_, console_);
  // At a pace the cleared screen shows at once, as the rows do when due. At
  // the native pace a picture is shown when done, or as it grows once it has
  // taken longer than a display frame: a present (which may wait for the
  // display) never holds back the rows of a picture that is soon done.
  if (options_.pace) platform_.Present(frame_, true);
  growingFrom_ = std::chrono::steady_clock::now() +
                 std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                     std::chrono::duration<double>(displayFrameSeconds));
  frameStart_ = platform_.ReadClock();
  renderer_.StartPicture();
  nextRow_ = firstImageRow;
  batchRows_ = FirstBatch();
  batchedSeconds_ = 0;
  batchedRows_ = 0;
  rowsDue_ = 0;
  rowPending_ = false;
  phase_ = Phase::rows;
}

int FrameCycle::NextBatch(int remaining) const {
  if (!workers_) return 1;
  return options_.batchSeconds > 0 ? std::min(batchRows_, remaining) : remaining;
}

// A picture starts with one row a thread; after a picture rendered in
// batches, with the rows that take a quarter of batchSeconds at that
// picture's pace, so that a picture that is soon done is one batch, and a
// picture up to eight times as dear still polls the key within twice
// batchSeconds.
int FrameCycle::FirstBatch() const {
  if (!workers_) return 1;
  const int least = workers_->Threads();
  if (batchedRows_ == 0 || batchedSeconds_ <= 0) return least;
  const double fit = batchedRows_ * options_.batchSeconds / 4 / batchedSeconds_;
  return int(std::clamp(fit, double(least), double(imageRows)));
}

// As many rows as took batchSeconds at the last batch's pace, but at most
// twice as many: the rows ahead may be dearer.
void FrameCycle::PaceBatches(int rows, double seconds) {
  batchedSeconds_ += seconds;
  batchedRows_ += rows;
  const double fit = seconds > 0 ? rows * options_.batchSeconds / seconds : 2.0 * rows;
  batchRows_ = int(std::clamp(fit, 1.0, 2.0 * rows));
}

// The events go to tally when the rows are rendered on this thread, as
// they are at a pace.
template <class Tally>
void FrameCycle::RenderRows(int first, int count, Frame& target, Tally& tally) {
  far_.clear();
  if (!workers_ || count == 1) return RenderRowsInTurn(renderer_, first, count, random_, target, far_, tally);
  workers_->Render(renderer_, target, first, count, far_);
  for (const FarFloorPixel& pixel : far_) PlotFarFloor(pixel, random_, target);
}

// Each row is rendered at its start, after the key poll, into the pending
// frame, and shown once the clock has reached the time the pace's machine
// would have finished it; until then each step rests and returns.
StepResult FrameCycle::PacedRows(int maxRows) {
  for (int shown = 0; shown < maxRows && nextRow_ <= lastImageRow;) {
    uint8_t(&line)[Frame::width] = frame_.pixels[ScreenLine(nextRow_)];
    uint8_t(&pending)[Frame::width] = pending_->pixels[ScreenLine(nextRow_)];
    if (!rowPending_) {
      if (platform_.PollKey()) return StepResult::keyPressed;
      std::memcpy(pending, line, sizeof line);
      RowEvents events;
      RenderRows(nextRow_, 1, *pending_, events);
      rowsDue_ += options_.pace->RowSeconds(events);
      rowPending_ = true;
    }
    const float elapsed = ClockDifference(platform_.ReadClock(), frameStart_);
    if (elapsed < rowsDue_) {
      platform_.Idle(float(rowsDue_ - elapsed));
      return StepResult::running;
    }
    std::memcpy(line, pending, sizeof line);
    rowPending_ = false;
    ++nextRow_;
    ++shown;
    platform_.Present(frame_, false);
  }
  return nextRow_ <= lastImageRow ? StepResult::running : FinishPicture();
}

StepResult FrameCycle::FinishPicture() {
  frameTime_ = ClockDifference(platform_.ReadClock(), frameStart_);
  SetCursor(console_, 1, 1);
  SetTextColour(console_, 255);
  PrintFormatted(frame_, console_, frameTime_);
  platform_.Present(frame_, true);
  waitStart_ = platform_.ReadClock();
  phase_ = options_.pause ? Phase::pause : Phase::start;
  return StepResult::pictureDone;
}

StepResult FrameCycle::Step(int maxRows) {
  switch (phase_) {
    case Phase::start:
      BeginPicture();
      [[fallthrough]];
    case Phase::rows: {
      if (options_.pace) return PacedRows(maxRows);
      // The key is polled at the start of every row, or of every batch of
      // rows rendered at once.
      const int count = std::max(1, std::min(maxRows, lastImageRow + 1 - nextRow_));
      for (int done = 0; done < count;) {
        if (platform_.PollKey()) return StepResult::keyPressed;
        const int batch = NextBatch(count - done);
        const auto start = std::chrono::steady_clock::now();
        NoEvents none;
        RenderRows(nextRow_, batch, frame_, none);
        if (workers_ && options_.batchSeconds > 0) {
          PaceBatches(batch, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        nextRow_ += batch;
        done += batch;
        if (std::chrono::steady_clock::now() >= growingFrom_) platform_.Present(frame_, false);
      }
      if (nextRow_ <= lastImageRow) return StepResult::running;
      return FinishPicture();
    }
    case Phase::pause:
      // Key first, then the clock; exactly 2.0 s still pauses. The span is
      // compared unrounded: 2.13 - 0.13 is just over 2, though it rounds to 2.
      if (platform_.PollKey()) return StepResult::keyPressed;
      if (const X waited = ClockSpan(platform_.ReadClock(), waitStart_); waited <= 2) {
        platform_.Present(frame_, false);
        platform_.Idle(float(2 - waited));
        return StepResult::running;
      }
      phase_ = Phase::start;
      return StepResult::pauseDone;
  }
  return StepResult::running;
}

StepResult FrameCycle::RunPicture() {
  for (;;) {
    const StepResult result = Step(workers_ ? imageRows : 1);
    if (result == StepResult::keyPressed || result == StepResult::pauseDone) return result;
    if (result == StepResult::pictureDone && !options_.pause) return result;
  }
}

}  // namespace orbeline
