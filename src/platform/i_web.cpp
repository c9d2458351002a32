#include "platform/i_web.h"

#include "platform/i_clock.h"

namespace orbeline {

std::string Utf8FromCodePage437(std::string_view line) {
  std::string out;
  for (char c : line) {
    const unsigned char code = static_cast<unsigned char>(c);
    if (code < 0x80) {
      out += c;
    } else if (code == 254) {
      out += "\u25A0";
    } else {
      out += "\uFFFD";  // no other character of the upper half is printed
    }
  }
  return out;
}

void WebPlatform::TextLine(std::string_view line) {
  text_ += Utf8FromCodePage437(line);
  text_ += '\n';
}

void WebPlatform::SetColourTable(const Palette& palette) {
  for (int i = 0; i < 256; ++i) {
    colours_[3 * i] = EightBit(palette[i].red);
    colours_[3 * i + 1] = EightBit(palette[i].green);
    colours_[3 * i + 2] = EightBit(palette[i].blue);
  }
}

bool WebPlatform::PollKey() {
  const bool key = keyWaiting_;
  keyWaiting_ = false;
  return key;
}

float WebPlatform::ReadClock() { return LocalClock(); }

}  // namespace orbeline
