// What the driver needs from the machine, as small services: text lines,
// the screen, the keys and the clock. A back-end implements one or several
// of them (a window is a screen with its keys); a Platform is one of each.
// Back-ends: a window, a terminal, a browser page, or no display at all.
#pragma once

#include <string_view>

#include "palette/ramp_palette.h"
#include "screen/frame.h"

namespace orbeline {

// The lines of the text mode the program started in.
class TextOut {
 public:
  virtual ~TextOut() = default;
  // A line of the program's own text, in code page 437.
  virtual void TextLine(std::string_view line) = 0;
  // A line of a report of what went wrong; it may hold file names, which
  // are the system's bytes and shown as they are.
  virtual void ErrorLine(std::string_view line) = 0;
};

enum class ScreenMode {
  text,      // the text mode of start-up, with its lines
  graphics,  // the 320 x 200 frame in 256 colours, cleared
};

// A display frame: how often a screen shows a new picture.
constexpr double displayFrameSeconds = 1.0 / 60;

class Video {
 public:
  virtual ~Video() = default;
  // Entering a mode that is set already does nothing.
  virtual void SetScreenMode(ScreenMode mode) = 0;
  virtual void SetColourTable(const Palette& palette) = 0;
  // Shows the frame: always when urgent, else when 1/60 s has passed.
  virtual void Present(const Frame& frame, bool urgent) = 0;
};

class Keys {
 public:
  virtual ~Keys() = default;
  // Never waits; true when a key (or a close request) is waiting, and takes it.
  virtual bool PollKey() = 0;
  // Rest between two polls of the pause: at most about seconds (what is left
  // of it), less when a key may come meanwhile that the machine cannot wake
  // for.
  virtual void Idle(float seconds) = 0;
  // Waits for one key where someone can press it; true once the wait is
  // over (a key came, or none can come). A machine that cannot block (the
  // browser page) answers at once: false while no key has come.
  virtual bool WaitForKey() = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since local midnight in steps of 1/100 s.
  virtual float ReadClock() = 0;
};

// A screen and the keys that come with it.
class Display : public Video, public Keys {};

// Every service, as the start-up, the frame cycle and the session take them.
class Platform : public TextOut, public Display, public Clock {};

// A platform put together from a back-end for each service.
class AssembledPlatform final : public Platform {
 public:
  AssembledPlatform(TextOut& text, Display& display, Clock& clock) : text_(text), display_(display), clock_(clock) {}

  void TextLine(std::string_view line) override { text_.TextLine(line); }
  void ErrorLine(std::string_view line) override { text_.ErrorLine(line); }
  void SetScreenMode(ScreenMode mode) override { display_.SetScreenMode(mode); }
  void SetColourTable(const Palette& palette) override { display_.SetColourTable(palette); }
  void Present(const Frame& frame, bool urgent) override { display_.Present(frame, urgent); }
  bool PollKey() override { return display_.PollKey(); }
  void Idle(float seconds) override { display_.Idle(seconds); }
  bool WaitForKey() override { return display_.WaitForKey(); }
  float ReadClock() override { return clock_.ReadClock(); }

 private:
  TextOut& text_;
  Display& display_;
  Clock& clock_;
};

}  // namespace orbeline
