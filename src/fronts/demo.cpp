#include "fronts/demo.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "base/fault.h"
#include "driver/frame_cycle.h"
#include "driver/start_up.h"
#include "fronts/headless.h"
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
    if (!fault.hint.empty()) PrintLine(demo->frame, demo->console, fault.hint);
    PrintLine(demo->frame, demo->console, prompt);
    platform.Present(demo->frame, true);
  }
  std::fprintf(stderr, "\n%s\n", message.c_str());
  if (!fault.hint.empty()) std::fprintf(stderr, "%s\n", fault.hint.c_str());
  std::fprintf(stderr, "%s\n", prompt);
  platform.WaitForKey();
  platform.Close();
}

}  // namespace

int RunDemo(Platform& platform, const Options& options) {
  std::unique_ptr<Demo> demo;
  try {
    demo = std::make_unique<Demo>();
    StartUp(*demo, platform, options.seed, options.mapFolders);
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
  } catch (const std::exception& e) {
    FatalError(platform, nullptr, Fault(e.what(), "start-up"));
    return 1;
  }
  return RunFrameCycle(platform, *demo, RenderThreads(options), options.pace);
}

// With several threads the rows go in batches of about 1/120 s, so a key
// and the picture's growth are seen within 1/60 s even on a slow machine.
int RunFrameCycle(Platform& platform, Demo& demo, int threads, std::optional<Pace> pace) {
  try {
    FrameCycle cycle(demo.world, demo.random, demo.frame, demo.console, platform,
                     {.placeSpheres = true, .pause = true, .threads = threads, .batchSeconds = 1.0 / 120,
                      .pace = pace});
    while (cycle.Step(imageRows) != StepResult::keyPressed) {
    }
    platform.Close();
    return 0;
  } catch (const Fault& fault) {
    FatalError(platform, &demo, fault);
  } catch (const std::bad_alloc&) {
    FatalError(platform, &demo, Fault("Out of memory", "frame cycle"));
  } catch (const std::exception& e) {
    FatalError(platform, &demo, Fault(e.what(), "frame cycle"));
  }
  return 1;
}

}  // namespace orbeline
