// The demo in a browser: a C interface for the page's script, which fetches
// the two texture maps into the file system, starts the demo, steps its
// frame cycle from each animation frame and draws the frame on a canvas.
// The same start-up and FrameCycle as the desktop program, and its texts
// for a missing or rejected file and for a fault.
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "driver/frame_cycle.h"
#include "driver/pace.h"
#include "driver/start_up.h"
#include "base/fault.h"
#include "platform/i_web.h"

using namespace orbeline;

namespace {

// What orbeline_step reports.
enum WebState : int {
  stateRendering = 0,  // rows of the picture remain
  statePicture = 1,    // this step finished the picture and printed its time
  statePausing = 2,    // the two seconds after a picture
  stateNext = 3,       // the pause is over; the next step places a new scene
  stateWaiting = 4,    // a fault is reported; the next key ends the run
  stateEnded = 5,      // back in text mode, for good
  statePacing = 6,     // rows remain, and the pace's time for the next has not come
};

struct WebDemo {
  WebPlatform platform;
  std::unique_ptr<Demo> demo;
  std::unique_ptr<FrameCycle> cycle;
  bool pausing = false;
  WebState state = stateEnded;
  std::optional<Pace> pace;
};

WebDemo& Web() {
  static WebDemo web;
  return web;
}

// As the desktop's fatal error: the message and where it arose, then the
// prompt, on the frame in graphics mode and in the text-mode lines; then
// a key ends the run.
WebState Fatal(WebDemo& web, const Fault& fault) {
  const std::string message = std::string(fault.what()) + " (" + fault.where + ")";
  const char* const prompt = "Hit any key to return to system";
  if (web.platform.Graphics() && web.demo) {
    SetTextColour(web.demo->console, 255);
    PrintLine(web.demo->frame, web.demo->console, message);
    if (!fault.hint.empty()) PrintLine(web.demo->frame, web.demo->console, fault.hint);
    PrintLine(web.demo->frame, web.demo->console, prompt);
    web.platform.Present(web.demo->frame, true);
  }
  web.platform.TextLine("");
  web.platform.TextLine(message);
  if (!fault.hint.empty()) web.platform.TextLine(fault.hint);
  web.platform.TextLine(prompt);
  web.cycle.reset();
  return web.state = stateWaiting;
}

WebState End(WebDemo& web) {
  web.platform.Close();
  web.cycle.reset();
  return web.state = stateEnded;
}

}  // namespace

extern "C" {

// Starts the demo: banner, texture maps from the file system's current
// folder, graphics mode. seed is used when hasSeed is nonzero, else the
// clock; pause = 0 leaves out the two seconds after each picture.
int orbeline_start(double seed, int hasSeed, int pause) {
  WebDemo& web = Web();
  const char* stage = "start-up";  // where an out-of-memory arose
  try {
    web.demo = std::make_unique<Demo>();
    StartUp(*web.demo, web.platform, hasSeed ? std::optional<double>(seed) : std::nullopt);
    stage = "frame cycle";
    web.cycle = std::make_unique<FrameCycle>(web.demo->world, web.demo->random, web.demo->frame,
                                             web.demo->console, web.platform,
                                             CycleOptions{.pause = pause != 0, .threads = 1, .pace = web.pace});
    web.pausing = false;
    return web.state = stateNext;
  } catch (const Fault& fault) {
    return Fatal(web, fault);
  } catch (const std::bad_alloc&) {
    return Fatal(web, Fault("Out of memory", stage));
  } catch (const Rejected& rejected) {
    End(web);
    web.platform.TextLine(std::string("orbeline: ") + rejected.what());
    return web.state;
  }
}

// Renders at most maxRows rows of the picture, or makes one poll of the
// pause or of the wait after a fault.
int orbeline_step(int maxRows) {
  WebDemo& web = Web();
  if (web.state == stateEnded) return stateEnded;
  if (web.state == stateWaiting) return web.platform.PollKey() ? End(web) : stateWaiting;
  try {
    switch (web.cycle->Step(maxRows)) {
      case StepResult::running:
        return web.state = web.pausing ? statePausing : web.cycle->Waiting() ? statePacing : stateRendering;
      case StepResult::pictureDone:
        web.pausing = true;
        return web.state = statePicture;
      case StepResult::pauseDone:
        web.pausing = false;
        return web.state = stateNext;
      case StepResult::keyPressed: return End(web);
    }
  } catch (const Fault& fault) {
    return Fatal(web, fault);
  } catch (const std::bad_alloc&) {
    return Fatal(web, Fault("Out of memory", "frame cycle"));
  }
  return web.state;
}

// The pace of the pictures to come, by name (see --pace list); 0 for a name
// that is none.
int orbeline_pace(const char* name) {
  const std::optional<Pace> pace = Pace::Named(name);
  if (pace) Web().pace = pace;
  return pace.has_value();
}

// The names of the paces, separated by ", ".
const char* orbeline_paces() {
  static const std::string names = [] {
    std::string list;
    for (std::string_view name : Pace::Names()) list += (list.empty() ? "" : ", ") + std::string(name);
    return list;
  }();
  return names.c_str();
}

void orbeline_key() { Web().platform.PressKey(); }

int orbeline_graphics() { return Web().platform.Graphics(); }

// The 320 x 200 colour indices of the frame, row by row (null before the
// start).
const uint8_t* orbeline_frame() {
  const WebDemo& web = Web();
  return web.demo ? &web.demo->frame.pixels[0][0] : nullptr;
}

// 256 entries of 8-bit red, green and blue.
const uint8_t* orbeline_palette() { return Web().platform.Colours(); }

// The text mode's lines, UTF-8, each ending in a newline.
const char* orbeline_text() { return Web().platform.Text().c_str(); }

// The render time of the last picture in seconds, as printed.
double orbeline_frame_time() {
  const WebDemo& web = Web();
  return web.cycle ? web.cycle->LastFrameTime() : 0;
}

}  // extern "C"
