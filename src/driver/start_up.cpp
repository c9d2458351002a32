#include "driver/start_up.h"

#include "driver/map_search.h"
#include "platform/platform.h"
#include "render/row_tables.h"
#include "texture/load_texture.h"

namespace orbeline {

void StartUp(Demo& demo, Platform& platform, std::optional<double> seed,
             const std::vector<std::string>& mapFolders) {
  PrepareRowTables(demo.world.tables);
  demo.random.SeedRandom(seed ? *seed : double(platform.ReadClock()));
  SetUpScene(demo.world.scene);
  platform.TextLine("ORBELINE G version 2.1 by Mervo");
  platform.TextLine("Loading texture maps...");
  platform.TextLine(" \xFE jupiter...");
  LoadTexture(FindMap("jupiter2.pcx", mapFolders), 0, demo.world.textures);
  platform.TextLine(" \xFE earth...");
  LoadTexture(FindMap("earth2.pcx", mapFolders), 1, demo.world.textures);
  platform.SetScreenMode(13);
  ClearScreen(demo.frame, demo.console);
  demo.palette = SetRampPalette();
  platform.SetColourTable(demo.palette);
}

}  // namespace orbeline
