// The demo's world as the start-up leaves it, set up without a platform: the
// one set-up of the tests, the fuzz targets and the benchmark.
#pragma once

#include <string>

#include "driver/start_up.h"
#include "render/camera.h"
#include "render/world.h"
#include "scene/scene.h"
#include "texture/load_texture.h"

namespace orbeline::test {

// Row tables, lights and floor: the spheres and the maps are the caller's.
inline void PrepareWorld(World& world) {
  PrepareRowTables(world.tables);
  SetUpScene(world.scene);
}

// jupiter2.pcx into slot 0 and earth2.pcx into slot 1, both from folder.
inline void LoadMaps(World& world, const std::string& folder) {
  LoadTexture(folder + "/jupiter2.pcx", 0, world.textures);
  LoadTexture(folder + "/earth2.pcx", 1, world.textures);
}

// Tables, seed, lights and floor, and the two maps from folder.
inline void PrepareDemo(Demo& demo, const std::string& folder, double seed) {
  PrepareWorld(demo.world);
  demo.random.SeedRandom(seed);
  LoadMaps(demo.world, folder);
}

}  // namespace orbeline::test
