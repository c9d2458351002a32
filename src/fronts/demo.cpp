/*
 * Builds the interactive session from the options, words its seed, and steps it to the end with up
 * to a whole picture's rows per step.
 */
#include "fronts/demo.h"

#include <charconv>

#include "platform/platform.h"

namespace orbeline {

SessionOptions DemoSession(const Options& options) {
  return {.seed = options.seed,
          .mapFolders = options.mapFolders,
          .cycle = {.placeSpheres = true, .pause = true, .threads = RenderThreads(options),
                    .batchSeconds = 1.0 / 120, .pace = options.pace}};
}

std::string SeedText(double seed) {
  // The shortest form of a double takes at most 24 characters, so the conversion always fits.
  char text[32];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, seed);
  return std::string(text, end.ptr);
}

std::string WindowTitle(double seed) { return "Orbeline \xE2\x80\x94 seed " + SeedText(seed); }

int RunDemo(Platform& platform, const Options& options, bool holdRejection) {
  Session session(platform, DemoSession(options));
  while (session.Step(imageRows) != SessionState::ended) {
  }
  // A reported fault has already waited for its key inside Step and left FaultText filled, so only
  // a rejection waits here.
  if (holdRejection && session.ExitStatus() != 0 && session.FaultText().empty()) platform.WaitForKey();
  return session.ExitStatus();
}

}  // namespace orbeline
