#include "fronts/record.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>

#include "base/fault.h"
#include "driver/session.h"
#include "fronts/headless.h"
#include "platform/i_clock.h"
#include "platform/i_whole_file.h"

namespace orbeline {

void Recorder::Present(const Frame& frame, bool) {
  TakeStepsBefore(Hundredths());
  shown_ = frame;
  anyShown_ = true;
}

void Recorder::Put(int64_t until) {
  if (!last_) return;
  last_->delay = int(until - recordedAt_);
  failed_ |= !put_(*last_);
}

void Recorder::TakeStepsBefore(int64_t now) {
  for (; nextStep_ < now; nextStep_ += frameStep) {
    if (!anyShown_) continue;
    int first = 0, last = Frame::height - 1;
    if (last_) {
      while (first < Frame::height && std::memcmp(shown_.pixels[first], recorded_.pixels[first], Frame::width) == 0) {
        ++first;
      }
      if (first == Frame::height) continue;  // no change: the last frame stays longer
      while (std::memcmp(shown_.pixels[last], recorded_.pixels[last], Frame::width) == 0) --last;
      Put(nextStep_);
    }
    GifFrame band;
    band.top = first;
    band.height = last - first + 1;
    band.pixels.assign(&shown_.pixels[first][0], &shown_.pixels[last][0] + Frame::width);
    last_ = std::move(band);
    recorded_ = shown_;
    recordedAt_ = nextStep_;
  }
}

bool Recorder::Finish() {
  TakeStepsBefore(Hundredths());
  Put(nextStep_);
  last_.reset();
  return !failed_;
}

// The frames are written as they are made, into the file WriteWholeFile
// renames into place at the end; a fault while rendering leaves no file and
// is reported as itself. The session is the window's, with its pauses, on
// the recorder's picture clock; the seed, if not given, comes from the
// machine's clock.
int RunRecord(const Options& options) {
  std::exception_ptr fault;
  try {
    WriteWholeFile(options.record, [&](std::FILE* file) {
      try {
        GifWriter gif(file, SetRampPalette());
        Recorder platform([&](const GifFrame& frame) { return gif.Put(frame); });
        SteadyClock machineClock;
        Session session(platform, {.seed = options.seed,
                                   .seedClock = &machineClock,
                                   .mapFolders = options.mapFolders,
                                   .cycle = {.placeSpheres = true, .pause = true,
                                             .threads = RenderThreads(options), .pace = options.pace},
                                   .reportFaults = false});
        session.Step(0);  // the start-up
        for (long cycles = 0; cycles < options.frames && !platform.Failed();) {
          const SessionState state = session.Step(imageRows);
          if (state == SessionState::ended) break;
          if (state == SessionState::next) ++cycles;
        }
        return platform.Finish() && gif.Close();
      } catch (...) {
        fault = std::current_exception();
        return false;
      }
    });
  } catch (...) {
    if (fault) std::rethrow_exception(fault);
    throw;
  }
  return 0;
}

}  // namespace orbeline
