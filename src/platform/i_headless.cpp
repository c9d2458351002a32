#include "platform/i_headless.h"

#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/i_clock.h"
#include "platform/i_tty.h"

namespace orbeline {

namespace {
// Code page 437 and its relatives have the square at 254 themselves.
bool CodePage437() {
  static const bool cp437 = [] {
    std::setlocale(LC_CTYPE, "");
    const char* set = nl_langinfo(CODESET);
    return std::strstr(set, "437") != nullptr || std::strstr(set, "850") != nullptr;
  }();
  return cp437;
}
}  // namespace

std::string TerminalText(std::string_view line) {
  std::string out;
  for (char c : line) {
    if (static_cast<unsigned char>(c) == 254 && !CodePage437()) {
      out += "\u25A0";
    } else {
      out += c;
    }
  }
  return out;
}

void HeadlessPlatform::TextLine(std::string_view line) {
  std::fputs((TerminalText(line) + "\n").c_str(), stdout);
  std::fflush(stdout);
}

float HeadlessPlatform::ReadClock() { return LocalClock(); }

void HeadlessPlatform::Idle(float) { SleepMilliseconds(5); }

void HeadlessPlatform::WaitForKey() { WaitForTerminalKey(); }

}  // namespace orbeline
