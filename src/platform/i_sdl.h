// The demo in a window: SDL2 shows the 320 x 200 frame at the 4:3 shape of
// a VGA monitor, scaled nearest-neighbour to the largest such rectangle the
// window holds, with black bars beside it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace orbeline {

struct WindowOptions {
  bool fullscreen = false;
  std::string title = "Orbeline";
  std::string className;  // WM_CLASS, both names; empty: SDL's own
  // The window's icon, width x height pixels of 0xAARRGGBB, row by row;
  // none when empty.
  int iconWidth = 0, iconHeight = 0;
  std::vector<uint32_t> icon;
};

// Null when no display can be opened.
std::unique_ptr<Display> OpenWindow(const WindowOptions& options);

}  // namespace orbeline
