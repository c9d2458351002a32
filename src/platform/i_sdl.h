// The demo in a window: SDL2 shows the 320 x 200 frame at the 4:3 shape of
// a VGA monitor, scaled nearest-neighbour to the largest such rectangle the
// window holds, with black bars beside it.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace orbeline {

struct WindowOptions {
  bool fullscreen = false;
};

// Null when no display can be opened.
std::unique_ptr<Display> OpenWindow(const WindowOptions& options);

}  // namespace orbeline
