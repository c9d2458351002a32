// --record OUT.gif: the cycles a viewer of the window sees, at the pace's
// time and without waiting for it, as an animated GIF.
#pragma once

#include <vector>

#include "fronts/options.h"
#include "platform/i_gif.h"
#include "platform/i_picture_clock.h"

namespace orbeline {

// The headless platform on the picture clock that keeps what a window would
// show: a GIF frame at each 1/25 s of the clock at which the picture shown
// differs from the last frame, storing the band of lines that changed and
// shown until the next one.
class Recorder : public PictureClockPlatform {
 public:
  static constexpr int frameStep = 4;  // hundredths of a second: 1/25 s


  void Present(const Frame& frame, bool urgent) override;
  // The frames up to the clock's present reading, the last one shown until
  // the 1/25 s step at or after it.
  std::vector<GifFrame> Finish();

 private:
  // The picture at the frame steps before now: the one last presented.
  void TakeStepsBefore(int64_t now);

  Frame shown_{}, recorded_{};  // presented last; in the last GIF frame
  bool anyShown_ = false;
  int64_t nextStep_ = 0;        // hundredths
  int64_t recordedAt_ = 0;
  std::vector<GifFrame> frames_;
};

// The start-up headless (the banner on stdout), then options.frames cycles
// with their pauses; writes options.record.
int RunRecord(const Options& options);

}  // namespace orbeline
