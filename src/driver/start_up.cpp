#include "driver/start_up.h"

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

// A missing map names the folders it was looked for in; run from a source
// checkout's root, where the shipped maps lie in assets/, it says so too.
// In the browser the file system is the page's own, with no folder to name.
void LoadMap(const char* fileName, int slot, const std::vector<std::string>& mapFolders,
             Textures& textures) {
#ifdef __EMSCRIPTEN__
  LoadTexture(FindMap(fileName, mapFolders), slot, textures);
#else
  try {
    LoadTexture(FindMap(fileName, mapFolders), slot, textures);
  } catch (Fault& fault) {
    if (std::string_view(fault.what()) != "File not found") throw;
    namespace fs = std::filesystem;
    std::error_code error;
    if (mapFolders.empty()) {
      const fs::path folder = fs::current_path(error);
      if (!error) fault.where += " in " + folder.string();
    }
    if (fs::is_regular_file(fs::path("assets") / fileName, error)) {
      fault.hint = "the texture maps are in assets/: run orbeline there (cd assets), or use 'make run'";
    }
    throw;
  }
#endif
}

}  // namespace

void StartUp(Demo& demo, Platform& platform, std::optional<double> seed,
             const std::vector<std::string>& mapFolders) {
  PrepareRowTables(demo.world.tables);
  demo.random.SeedRandom(seed ? *seed : double(platform.ReadClock()));
  SetUpScene(demo.world.scene);
  platform.TextLine("ORBELINE G version 2.1 by Mervo");
  platform.TextLine("Loading texture maps...");
  platform.TextLine(" \xFE jupiter...");
  LoadMap("jupiter2.pcx", 0, mapFolders, demo.world.textures);
  platform.TextLine(" \xFE earth...");
  LoadMap("earth2.pcx", 1, mapFolders, demo.world.textures);
  platform.SetScreenMode(13);
  ClearScreen(demo.frame, demo.console);
  demo.palette = SetRampPalette();
  platform.SetColourTable(demo.palette);
}

}  // namespace orbeline
