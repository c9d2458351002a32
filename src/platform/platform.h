// What the driver needs from the machine: text lines, the graphics frame and
// its colour table, a key poll, the clock and the end of the run. Backends:
// a window, a terminal, a browser canvas, or nothing at all (headless).
#pragma once

#include <string_view>

#include "palette/ramp_palette.h"
#include "screen/frame.h"

namespace orbeline {

class Platform {
 public:
  virtual ~Platform() = default;
  // A line of the text mode the program started in.
  virtual void TextLine(std::string_view line) = 0;
  // The 320 x 200 graphics mode, cleared.
  virtual void SetScreenMode(int mode) = 0;
  virtual void SetColourTable(const Palette& palette) = 0;
  // Shows the frame: always when urgent, else when 1/60 s has passed.
  virtual void Present(const Frame& frame, bool urgent) = 0;
  // Never waits; true when a key (or a close request) is waiting, and takes it.
  virtual bool PollKey() = 0;
  // Seconds since local midnight in steps of 1/100 s.
  virtual float ReadClock() = 0;
  // Rest between two polls of the pause: at most about seconds (what is left
  // of it), less when a key may come meanwhile that the platform cannot
  // wake for.
  virtual void Idle(float seconds) = 0;
  // Waits for one key, where there is someone to press it.
  virtual void WaitForKey() = 0;
  // Back to the text mode of start-up.
  virtual void Close() = 0;
};

}  // namespace orbeline
