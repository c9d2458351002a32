#include "fronts/record.h"

#include <cstring>
#include <memory>

#include "driver/frame_cycle.h"
#include "driver/start_up.h"
#include "fronts/headless.h"
#include "platform/i_clock.h"

namespace orbeline {

void Recorder::Present(const Frame& frame, bool) {
  TakeStepsBefore(Hundredths());
  shown_ = frame;
  anyShown_ = true;
}

void Recorder::TakeStepsBefore(int64_t now) {
  for (; nextStep_ < now; nextStep_ += frameStep) {
    if (!anyShown_) continue;
    int first = 0, last = Frame::height - 1;
    if (!frames_.empty()) {
      while (first < Frame::height && std::memcmp(shown_.pixels[first], recorded_.pixels[first], Frame::width) == 0) {
        ++first;
      }
      if (first == Frame::height) continue;  // no change: the last frame stays longer
      while (std::memcmp(shown_.pixels[last], recorded_.pixels[last], Frame::width) == 0) --last;
      frames_.back().delay = int(nextStep_ - recordedAt_);
    }
    GifFrame band;
    band.top = first;
    band.height = last - first + 1;
    band.pixels.assign(&shown_.pixels[first][0], &shown_.pixels[last][0] + Frame::width);
    frames_.push_back(std::move(band));
    recorded_ = shown_;
    recordedAt_ = nextStep_;
  }
}

std::vector<GifFrame> Recorder::Finish() {
  const int64_t end = Hundredths();
  TakeStepsBefore(end);
  if (!frames_.empty()) frames_.back().delay = int(nextStep_ - recordedAt_);
  return std::move(frames_);
}

int RunRecord(const Options& options) {
  auto platform = std::make_unique<Recorder>();
  // The seed, if not given, from the machine's clock, not the picture's.
  Options seeded = options;
  if (!seeded.seed) seeded.seed = LocalClock();
  auto demo = StartedDemo(*platform, seeded);
  FrameCycle cycle(demo->world, demo->random, demo->frame, demo->console, *platform,
                   {.placeSpheres = true, .pause = true, .threads = RenderThreads(options), .pace = options.pace});
  for (long cycles = 0; cycles < options.frames;) {
    if (cycle.Step(imageRows) == StepResult::pauseDone) ++cycles;
  }
  WriteGif(options.record, demo->palette, platform->Finish());
  return 0;
}

}  // namespace orbeline
