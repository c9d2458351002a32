#include "driver/start_up.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "base/fault.h"
#include "driver/map_search.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "render/camera.h"
#include "texture/load_texture.h"

namespace orbeline {

namespace {

// A missing map names the folders it was looked for in, and where the
// current folder was one of them, what the machine knows of where the maps
// may be instead.
void LoadMap(const char* fileName, int slot, const std::vector<std::string>& mapFolders,
             Textures& textures) {
  try {
    LoadTexture(FindMap(fileName, mapFolders), slot, textures);
  } catch (Fault& fault) {
    if (std::string_view(fault.what()) != "File not found") throw;
    if (std::find(mapFolders.begin(), mapFolders.end(), ".") != mapFolders.end()) {
      if (std::string hint = MissingMapHint(fileName); !hint.empty()) fault.hint = hint;
    }
    throw;
  }
}

}  // namespace

double ClockSeed(Clock& clock) { return double(clock.ReadClock()); }

void StartUp(Demo& demo, Platform& platform, std::optional<double> seed,
             const std::vector<std::string>& mapFolders) {
  PrepareRowTables(demo.world.tables);
  demo.random.SeedRandom(seed ? *seed : ClockSeed(platform));
  SetUpScene(demo.world.scene);
  platform.TextLine("ORBELINE G version 2.1 by Mervo");
  platform.TextLine("Loading texture maps...");
  platform.TextLine(" \xFE jupiter...");
  LoadMap("jupiter2.pcx", 0, mapFolders, demo.world.textures);
  platform.TextLine(" \xFE earth...");
  LoadMap("earth2.pcx", 1, mapFolders, demo.world.textures);
  platform.SetScreenMode(ScreenMode::graphics);
  ClearScreen(demo.frame, demo.console);
  demo.palette = SetRampPalette();
  platform.SetColourTable(demo.palette);
}

}  // namespace orbeline
