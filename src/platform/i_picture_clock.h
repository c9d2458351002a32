// No display, text lines on stdio, and a clock of its own that only rests
// move: a rest moves it on to the first step of the clock (1/100 s) at or
// after the time asked for, and by one step at least. A pace's rows and the
// pause then take their time at once, with the readings a real clock would
// give. Started near midnight, its single-precision readings are exact
// enough that every time measured on it is the same on every run.
#pragma once

#include <cstdint>

#include "platform/i_stdio.h"
#include "platform/platform.h"

namespace orbeline {

class PictureClockPlatform : public Platform {
 public:
  // start: the first reading, in seconds since midnight.
  explicit PictureClockPlatform(float start = 0);

  void TextLine(std::string_view line) override { text_.TextLine(line); }
  void ErrorLine(std::string_view line) override { text_.ErrorLine(line); }
  void SetScreenMode(ScreenMode) override {}
  void SetColourTable(const Palette&) override {}
  void Present(const Frame&, bool) override {}
  bool PollKey() override { return false; }
  bool WaitForKey() override { return true; }  // nobody is there to press one
  float ReadClock() override;
  void Idle(float seconds) override;

  // Steps of the clock (1/100 s) since the start.
  int64_t Hundredths() const { return hundredths_; }

 private:
  StdioText text_;
  int64_t start_;           // hundredths since midnight at the start
  int64_t hundredths_ = 0;  // since the start
};

}  // namespace orbeline
