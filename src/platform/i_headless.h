// No display: text lines go to stdout, no key is ever waiting, and the
// frame stays in memory for the caller to save.
#pragma once

#include "platform/platform.h"

namespace orbeline {

class HeadlessPlatform : public Platform {
 public:
  void TextLine(std::string_view line) override;
  void SetScreenMode(int) override {}
  void SetColourTable(const Palette&) override {}
  void Present(const Frame&, bool) override {}
  bool PollKey() override { return false; }
  float ReadClock() override;
  void Idle(float seconds) override;
  void WaitForKey() override;
  void Close() override {}
};

// A text line for a terminal: code 254 as the filled square of the local
// character set (U+25A0 in UTF-8).
std::string TerminalText(std::string_view line);

}  // namespace orbeline
