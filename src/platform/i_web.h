// The demo in a browser page. The page's script reads the frame and the
// colour table, shows the text lines in a panel for the text mode, and
// passes key presses and clicks in; nothing here waits, since the page
// advances the frame cycle a few rows at a time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace orbeline {

class WebPlatform : public Platform {
 public:
  void TextLine(std::string_view line) override;
  void SetScreenMode(int) override { graphics_ = true; }
  void SetColourTable(const Palette& palette) override;
  // The page draws the frame at each of its animation frames.
  void Present(const Frame&, bool) override {}
  bool PollKey() override;
  float ReadClock() override;
  void Idle(float) override {}
  // The page's driver waits instead, by polling (see web_main.cpp).
  void WaitForKey() override {}
  void Close() override { graphics_ = false; }

  // A key press, click or tap on the page; waits until polled.
  void PressKey() { keyWaiting_ = true; }

  bool Graphics() const { return graphics_; }
  // The text mode's lines in UTF-8, each ending in a newline.
  const std::string& Text() const { return text_; }
  // 256 entries of 8-bit red, green, blue.
  const uint8_t* Colours() const { return colours_; }

 private:
  bool graphics_ = false, keyWaiting_ = false;
  std::string text_;
  uint8_t colours_[256 * 3] = {};
};

// Code page 437 text in UTF-8 (the banner's small square, code 254).
std::string Utf8FromCodePage437(std::string_view line);

}  // namespace orbeline
