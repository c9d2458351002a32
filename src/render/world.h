// What a frame renders from, and the image rows it draws: rows 20..179,
// each on screen line 199 - r.
#pragma once

#include "render/camera.h"
#include "scene/scene.h"
#include "texture/textures.h"

namespace orbeline {

constexpr int firstImageRow = 20, lastImageRow = 179;
constexpr int imageRows = lastImageRow - firstImageRow + 1;

// All of it constant while a frame is drawn.
struct World {
  Scene scene{};
  RowTables tables{};
  Textures textures{};
};

}  // namespace orbeline
