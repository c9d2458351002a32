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
  // The text mode's lines are shown in the window too, which opens for
  // them (where nobody sees the terminal's): the window's keys then end
  // the wait after a fault.
  bool showText = false;
};

// A window is a screen with its keys, and the text mode's screen.
class Window : public Display, public TextOut {};

// Null when no display can be opened.
std::unique_ptr<Window> OpenWindow(const WindowOptions& options);

}  // namespace orbeline
