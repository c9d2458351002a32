/*
 * Runs the session as a state machine: state_ picks what each Step does, and the method it calls
 * sets the state for the next. Start builds the demo and then the frame cycle, Cycle turns the
 * frame cycle's results into session states, and an exception in either goes to Fail. Fail ends
 * the run or leaves it waiting for a key. End drops the cycle and restores text mode, after which
 * further steps change nothing.
 */
#include "driver/session.h"

#include <exception>
#include <new>
#include <utility>

#include "base/fault.h"
#include "platform/platform.h"

namespace orbeline {

Session::Session(Platform& platform, SessionOptions options)
    : platform_(platform), options_(std::move(options)) {}

Session::~Session() = default;

SessionState Session::Step(int maxRows) {
  switch (state_) {
    case SessionState::starting: return Start();
    case SessionState::waiting: return platform_.WaitForKey() ? End(status_) : state_;
    case SessionState::ended: return state_;
    default: return Cycle(maxRows);
  }
}

SessionState Session::Start() {
  const char* stage = "start-up";  // where an out-of-memory arose
  try {
    demo_ = std::make_unique<Demo>();
    Clock& seedClock = options_.seedClock ? *options_.seedClock : platform_;
    StartUp(*demo_, platform_, options_.seed ? *options_.seed : ClockSeed(seedClock), options_.mapFolders);
    // Set only once StartUp has returned, so a fault while the maps load is reported on the error
    // lines alone, not on the frame.
    graphics_ = true;
    stage = "frame cycle";
    cycle_ = std::make_unique<FrameCycle>(demo_->world, demo_->random, demo_->frame, demo_->console,
                                          platform_, options_.cycle);
    return state_ = SessionState::next;
  } catch (...) {
    return Fail(stage);
  }
}

SessionState Session::Cycle(int maxRows) {
  try {
    switch (cycle_->Step(maxRows)) {
      case StepResult::running:
        // The frame cycle gives the same result for rows still to do and for a pause still
        // running; pausing_ tells them apart.
        return state_ = pausing_ ? SessionState::pausing : SessionState::rendering;
      case StepResult::pictureDone:
        pausing_ = options_.cycle.pause;
        return state_ = SessionState::picture;
      case StepResult::pauseDone:
        pausing_ = false;
        return state_ = SessionState::next;
      case StepResult::keyPressed:
        return End(0);
    }
  } catch (...) {
    return Fail("frame cycle");
  }
  return state_;
}

// Called from a handler, for the exception in flight.
SessionState Session::Fail(const char* stage) {
  cycle_.reset();  // its row threads end before anything is shown
  if (!options_.reportFaults) {
    End(1);
    throw;
  }
  Fault fault("", "");
  try {
    throw;
  } catch (const Rejected& rejected) {
    // Text mode comes back before the line is printed. faultText_ stays empty, which is how
    // RunDemo tells a rejected map from a reported fault.
    End(1);
    platform_.ErrorLine(std::string("orbeline: ") + rejected.what());
    return state_;
  } catch (const Fault& thrown) {
    fault = thrown;
  } catch (const std::bad_alloc&) {
    fault = Fault("Out of memory", stage);
  } catch (const std::exception& e) {
    fault = Fault(e.what(), stage);
  }
  std::vector<std::string> lines = {std::string(fault.what()) + " (" + fault.where + ")"};
  if (!fault.hint.empty()) lines.push_back(fault.hint);
  lines.push_back("Hit any key to return to system");
  if (graphics_ && demo_) {
    SetTextColour(demo_->console, 255);
    for (const std::string& line : lines) PrintLine(demo_->frame, demo_->console, line);
    platform_.Present(demo_->frame, true);
  }
  platform_.ErrorLine("");
  for (const std::string& line : lines) {
    platform_.ErrorLine(line);
    faultText_ += line + "\n";
  }
  // Kept until the key arrives, when Step hands it to End as the exit status.
  status_ = 1;
  return state_ = SessionState::waiting;
}

SessionState Session::End(int status) {
  cycle_.reset();
  platform_.SetScreenMode(ScreenMode::text);
  graphics_ = false;
  status_ = status;
  return state_ = SessionState::ended;
}

}  // namespace orbeline
