// --record OUT.gif: the cycles a viewer of the window sees, at the pace's
// time and without waiting for it, as an animated GIF.
#pragma once

#include <functional>
#include <optional>

#include "fronts/options.h"
#include "platform/i_gif.h"
#include "platform/i_picture_clock.h"

namespace orbeline {

// The headless platform on the picture clock that keeps what a window would
// show: a GIF frame at each 1/25 s of the clock at which the picture shown
// differs from the last frame, storing the band of lines that changed and
// shown until the next one. Each frame goes to put once its delay is known;
// put returns false when it could not be written.
class Recorder : public PictureClockPlatform {
 public:
  static constexpr int frameStep = 4;  // hundredths of a second: 1/25 s

  explicit Recorder(std::function<bool(const GifFrame&)> put) : put_(std::move(put)) {}

  void Present(const Frame& frame, bool urgent) override;
  // The last frame, shown until the 1/25 s step at or after the clock's
  // present reading; false if a frame could not be written.
  bool Finish();
  bool Failed() const { return failed_; }

 private:
  // The picture at the frame steps before now: the one last presented.
  void TakeStepsBefore(int64_t now);
  void Put(int64_t until);

  std::function<bool(const GifFrame&)> put_;
  Frame shown_{}, recorded_{};    // presented last; in the last GIF frame
  bool anyShown_ = false, failed_ = false;
  int64_t nextStep_ = 0;          // hundredths
  int64_t recordedAt_ = 0;
  std::optional<GifFrame> last_;  // its delay not yet known
};

// The start-up headless (the banner on stdout), then options.frames cycles
// with their pauses, written to options.record as they go.
int RunRecord(const Options& options);

}  // namespace orbeline
