// No display: nothing is shown, no key is ever waiting, and the frame stays
// in memory for the caller to save.
#pragma once

#include "platform/platform.h"

namespace orbeline {

class NoDisplay final : public Display {
 public:
  void SetScreenMode(ScreenMode) override {}
  void SetColourTable(const Palette&) override {}
  void Present(const Frame&, bool) override {}
  bool PollKey() override { return false; }
  void Idle(float seconds) override;
  // A key of the terminal on stdin, where there is one.
  bool WaitForKey() override;
};

// Lines that go nowhere, for runs that print nothing.
class NoText final : public TextOut {
 public:
  void TextLine(std::string_view) override {}
  void ErrorLine(std::string_view) override {}
};

}  // namespace orbeline
