// The demo as a screensaver, in an X window that another program made (a
// screensaver daemon's, handed over by its number) or on the root window.
// The frame is letterboxed to the window's size and follows it when it is
// resized; the keys are the daemon's, so only an end signal (or the window
// going away) ends the run.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace orbeline {

// The window is a screen without keys, and the text mode's screen: the
// start-up's lines and a fault report before the graphics mode show there,
// since a screensaver's screen hides every other.
class ScreensaverWindow : public Display, public TextOut {};

// window: the X window's number, 0 for the root window. Throws Fault when
// there is no display or no such window, or the window's colours are not
// true colour.
std::unique_ptr<ScreensaverWindow> OpenForeignWindow(unsigned long window);

}  // namespace orbeline
