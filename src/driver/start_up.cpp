#include "driver/start_up.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/fault.h"
#include "driver/map_search.h"
#include "platform/platform.h"
#include "render/camera.h"
#include "texture/load_texture.h"

namespace orbeline {

namespace {

// A missing map names the folders it was looked for in; where the current
// folder was one of them and it is a source checkout's root, whose shipped
// maps lie in assets/, the report says so too. In the browser the file
// system is the page's own, with no folder to name.
void LoadMap(const char* fileName, int slot, const std::vector<std::string>& mapFolders,
             Textures& textures) {
#ifdef __EMSCRIPTEN__
  LoadTexture(FindMap(fileName, mapFolders), slot, textures);
#else
  try {
    LoadTexture(FindMap(fileName, mapFolders), slot, textures);
  } catch (Fault& fault) {
    if (std::string_view(fault.what()) != "File not found") throw;
    std::error_code error;
    if (std::find(mapFolders.begin(), mapFolders.end(), ".") != mapFolders.end() &&
        std::filesystem::is_regular_file(std::filesystem::path("assets") / fileName, error)) {
      fault.hint = "the texture maps are in assets/: run orbeline there (cd assets), or use 'make run'";
    }
    throw;
  }
#endif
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
