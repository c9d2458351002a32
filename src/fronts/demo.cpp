#include "fronts/demo.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "driver/frame_cycle.h"
#include "fronts/headless.h"
#include "driver/start_up.h"
#include "base/fault.h"
#include "platform/platform.h"

namespace orbeline {

namespace {

// The fatal error report: the message and where it arose, then a wait for
// one key, on the frame's console in graphics mode, else on the terminal.
void FatalError(Platform& platform, Demo* demo, bool graphics, const Fault& fault) {
  const std::string message = std::string(fault.what()) + " (" + fault.where + ")";
  const char* const prompt = "Hit any key to return to system";
  if (graphics && demo) {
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

// Rows rendered between two key polls when several threads share them: as
// many as the last picture drew in 1/120 s, so a key and the picture's
// growth are seen within 1/60 s even on a slow machine.
int RowsPerStep(float lastFrameTime) {
  if (lastFrameTime <= 0) return imageRows;
  return std::clamp(int(imageRows / (120 * lastFrameTime)), 1, imageRows);
}

}  // namespace

int RunDemo(Platform& platform, const Options& options) {
  std::unique_ptr<Demo> demo;
  bool graphics = false;
  const char* stage = "start-up";  // where an out-of-memory arose
  try {
    demo = std::make_unique<Demo>();
    StartUp(*demo, platform, options.seed, options.mapFolders);
    graphics = true;
    stage = "frame cycle";
    FrameCycle cycle(demo->world, demo->random, demo->frame, demo->console, platform,
                     {.placeSpheres = true, .pause = true, .threads = RenderThreads(options)});
    while (cycle.Step(RowsPerStep(cycle.LastFrameTime())) != StepResult::keyPressed) {
    }
    platform.Close();
    return 0;
  } catch (const Fault& fault) {
    FatalError(platform, demo.get(), graphics, fault);
  } catch (const std::bad_alloc&) {
    FatalError(platform, demo.get(), graphics, Fault("Out of memory", stage));
  } catch (const Rejected& rejected) {
    platform.Close();
    std::fprintf(stderr, "orbeline: %s\n", rejected.what());
  } catch (const std::exception& e) {
    FatalError(platform, demo.get(), graphics, Fault(e.what(), stage));
  }
  return 1;
}

}  // namespace orbeline
