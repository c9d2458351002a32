#include "fronts/demo.h"

#include "fronts/headless.h"

namespace orbeline {

SessionOptions DemoSession(const Options& options) {
  return {.seed = options.seed,
          .mapFolders = options.mapFolders,
          .cycle = {.placeSpheres = true, .pause = true, .threads = RenderThreads(options),
                    .batchSeconds = 1.0 / 120, .pace = options.pace}};
}

int RunDemo(Platform& platform, const Options& options) {
  Session session(platform, DemoSession(options));
  while (session.Step(imageRows) != SessionState::ended) {
  }
  return session.ExitStatus();
}

}  // namespace orbeline
