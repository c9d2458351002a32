#include "driver/demo.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "driver/frame_cycle.h"
#include "driver/headless.h"
#include "driver/start_up.h"
#include "platform/fault.h"
#include "platform/platform.h"

namespace orbeline {

namespace {

// The fatal error report: the message and where it arose, then a wait for
// one key, on the frame's console in graphics mode (given the demo on
// screen), else on the terminal.
void FatalError(Platform& platform, Demo* graphics, const Fault& fault) {
  const std::string message = std::string(fault.what()) + " (" + fault.where + ")";
  const char* const prompt = "Hit any key to return to system";
  if (Demo* demo = graphics) {
    SetTextColour(demo->console, 255);
    PrintLine(demo->frame, demo->console, message);
    PrintLine(demo->frame, demo->console, prompt);
    platform.Present(demo->frame, true);
  }
  std::fprintf(stderr, "\n%s\n%s\n", message.c_str(), prompt);
  platform.WaitForKey();
  platform.Close();
}

}  // namespace

int RunDemo(Platform& platform, const Options& options) {
  std::unique_ptr<Demo> demo;
  try {
    demo = std::make_unique<Demo>();
    StartUp(*demo, platform, options.seed);
  } catch (const Fault& fault) {
    FatalError(platform, nullptr, fault);
    return 1;
  } catch (const std::bad_alloc&) {
    FatalError(platform, nullptr, Fault("Out of memory", "start-up"));
    return 1;
  } catch (const Rejected& rejected) {
    platform.Close();
    std::fprintf(stderr, "orbeline: %s\n", rejected.what());
    return 1;
  }
  return RunFrameCycle(platform, *demo, RenderThreads(options));
}

// With several threads the rows go in batches of about 1/120 s, so a key
// and the picture's growth are seen within 1/60 s even on a slow machine.
int RunFrameCycle(Platform& platform, Demo& demo, int threads) {
  try {
    FrameCycle cycle(demo.world, demo.random, demo.frame, demo.console, platform,
                     {.placeSpheres = true, .pause = true, .threads = threads, .batchSeconds = 1.0 / 120});
    while (cycle.Step(imageRows) != StepResult::keyPressed) {
    }
    platform.Close();
    return 0;
  } catch (const Fault& fault) {
    FatalError(platform, &demo, fault);
  } catch (const std::bad_alloc&) {
    FatalError(platform, &demo, Fault("Out of memory", "frame cycle"));
  }
  return 1;
}

}  // namespace orbeline
