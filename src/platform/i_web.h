// The demo in a browser page. The page's script reads the frame and the
// colour table, shows the text lines in a panel for the text mode, and
// passes key presses and clicks in; nothing here waits, since the page
// steps the session a few rows at a time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace orbeline {

class WebPage final : public TextOut, public Display {
 public:
  // Both kinds of line go to the text panel.
  void TextLine(std::string_view line) override;
  void ErrorLine(std::string_view line) override;
  void SetScreenMode(ScreenMode mode) override { graphics_ = mode == ScreenMode::graphics; }
  void SetColourTable(const Palette& palette) override { colours_ = EightBitColours(palette); }
  // The page draws the frame at each of its animation frames.
  void Present(const Frame&, bool) override {}
  bool PollKey() override;
  void Idle(float) override {}
  // Never blocks: the page steps again at its next animation frame.
  bool WaitForKey() override { return PollKey(); }

  // A key press, click or tap on the page; waits until polled.
  void PressKey() { keyWaiting_ = true; }

  bool Graphics() const { return graphics_; }
  // The text mode's lines in UTF-8, each ending in a newline.
  const std::string& Text() const { return text_; }
  // 256 entries of 8-bit red, green, blue.
  const uint8_t* Colours() const { return &colours_[0].red; }

 private:
  bool graphics_ = false, keyWaiting_ = false;
  std::string text_;
  EightBitPalette colours_ = {};
};

}  // namespace orbeline
