/*
 * Gathers both kinds of line into one UTF-8 text and hands out key presses by polling.
 */
#include "platform/i_web.h"

#include "screen/code_page_437.h"

namespace orbeline {

static_assert(sizeof(EightBitPalette) == 256 * 3, "the page reads the colours as 768 bytes");

void WebPage::TextLine(std::string_view line) {
  text_ += Utf8FromCodePage437(line);
  text_ += '\n';
}

void WebPage::ErrorLine(std::string_view line) {
  // Not converted, so line must already be UTF-8.
  text_ += line;
  text_ += '\n';
}

bool WebPage::PollKey() {
  const bool key = keyWaiting_;
  // Presses between two polls count as one.
  keyWaiting_ = false;
  return key;
}

}  // namespace orbeline
