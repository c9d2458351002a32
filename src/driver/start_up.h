// The start-up of every run: tables, seed, lights and floor, banner, the two
// texture maps, the graphics mode and its colour table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "palette/ramp_palette.h"
#include "screen/frame.h"
#include "arith/random.h"
#include "render/world.h"

namespace orbeline {

class Clock;
class Platform;

struct Demo {
  World world;  // textures start at zero
  Random random;
  Frame frame{};
  Console console;
  Palette palette{};
};

// The seed of a run given none: the time of day on clock. A front that
// shows the seed (a window's title, the page's address) takes it from here.
double ClockSeed(Clock& clock);

// seed: the random seed, or nothing for the clock. mapFolders: where the
// maps are looked for, in order ("." for the current folder; none: the
// bare names).
void StartUp(Demo& demo, Platform& platform, std::optional<double> seed,
             const std::vector<std::string>& mapFolders = {});

}  // namespace orbeline
