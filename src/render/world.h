// What a frame renders from, and the image rows it draws: rows 20..179,
// each on screen line 199 - r.
#pragma once

#include "render/camera.h"
#include "scene/scene.h"
#include "texture/textures.h"

namespace orbeline {

constexpr int firstImageRow = 20, lastImageRow = 179;
constexpr int imageRows = lastImageRow - firstImageRow + 1;

// The screen line image row r is drawn on.
constexpr int ScreenLine(int r) { return screenHeight - 1 - r; }

// Where the arithmetic's faults in a picture's steps are reported.
inline constexpr char renderingWhere[] = "RenderFrame";

// All of it constant while a frame is drawn.
struct World {
  Scene scene{};
  RowTables tables{};
  Textures textures{};
};

}  // namespace orbeline
