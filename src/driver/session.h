// One run of the demo as every front steps it: the start-up (banner, maps,
// graphics mode), the frame cycle until a key, and on a fault the fatal
// error report and a wait for a key; then the text mode again, for good.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/frame_cycle.h"
#include "driver/start_up.h"

namespace orbeline {

class Clock;
class Platform;

// What a step leaves the session in (the web front returns the numbers).
enum class SessionState : int {
  rendering = 0,  // rows of the picture remain
  picture = 1,    // this step finished the picture and printed its time
  pausing = 2,    // the two seconds after a picture
  next = 3,       // the next step places a new scene (after the start-up or a pause)
  waiting = 4,    // a fault is reported; the wait for a key ends the run
  ended = 5,      // back in text mode, for good
  starting = 6,   // nothing done yet; the first step starts up
};

struct SessionOptions {
  // The random seed. Without one the run takes the time of day from
  // seedClock (ClockSeed), or from the platform's clock when that is null: a
  // platform whose clock is a picture's own names the machine's here.
  std::optional<double> seed;
  Clock* seedClock = nullptr;
  std::vector<std::string> mapFolders;  // as StartUp takes them
  CycleOptions cycle;
  // false: a fault, a rejected file or a failed allocation is thrown out of
  // Step as it came, the text mode restored, for the caller to report (runs
  // with nobody to press a key).
  bool reportFaults = true;
};

class Session {
 public:
  Session(Platform& platform, SessionOptions options);
  ~Session();

  // The first step starts up; then each renders at most maxRows rows of the
  // picture, or makes one poll of the pause, or waits for the key after a
  // fault. A key ends the run. A fault is reported with where it arose: on
  // the frame's console once in graphics mode, always on the error lines,
  // then "Hit any key to return to system". A texture map that its reader
  // rejects ends the run with one error line.
  SessionState Step(int maxRows);

  SessionState State() const { return state_; }
  // 0 after a key, 1 after a fault or a rejected map.
  int ExitStatus() const { return status_; }
  // The report's lines, each ending in a newline; empty without a fault.
  const std::string& FaultText() const { return faultText_; }
  // The demo once started up (its frame, console, palette, world); null
  // before, or where it could not be made.
  Demo* Started() { return demo_.get(); }
  // The render time of the last picture while the cycle runs, else 0.
  float LastFrameTime() const { return cycle_ ? cycle_->LastFrameTime() : 0; }
  // The random state the last picture's rows started from (FrameCycle's).
  uint64_t PictureRandomState() const { return cycle_ ? cycle_->PictureRandomState() : 0; }

 private:
  SessionState Start();
  SessionState Cycle(int maxRows);
  SessionState Fail(const char* stage);
  SessionState End(int status);

  Platform& platform_;
  SessionOptions options_;
  std::unique_ptr<Demo> demo_;
  std::unique_ptr<FrameCycle> cycle_;
  SessionState state_ = SessionState::starting;
  bool graphics_ = false, pausing_ = false;
  int status_ = 0;
  std::string faultText_;
};

}  // namespace orbeline
