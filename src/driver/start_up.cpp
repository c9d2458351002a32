#include "driver/start_up.h"

#include "platform/platform.h"
#include "render/camera.h"
#include "texture/load_texture.h"

namespace orbeline {

void StartUp(Demo& demo, Platform& platform, std::optional<double> seed) {
  PrepareRowTables(demo.world.tables);
  demo.random.SeedRandom(seed ? *seed : double(platform.ReadClock()));
  SetUpScene(demo.world.scene);
  platform.TextLine("ORBELINE G version 2.1 by Mervo");
  platform.TextLine("Loading texture maps...");
  platform.TextLine(" \xFE jupiter...");
  LoadTexture("jupiter2.pcx", 0, demo.world.textures);
  platform.TextLine(" \xFE earth...");
  LoadTexture("earth2.pcx", 1, demo.world.textures);
  platform.SetScreenMode(13);
  ClearScreen(demo.frame, demo.console);
  demo.palette = SetRampPalette();
  platform.SetColourTable(demo.palette);
}

}  // namespace orbeline
