/*
 * Sends each line and its newline in one fwrite and flushes at once, so output shows up promptly
 * even through a pipe.
 */
#include "platform/i_stdio.h"

#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "screen/code_page_437.h"

namespace orbeline {

namespace {

bool textToStandardError = false;

bool CodePage437Locale() {
  static const bool cp437 = [] {
    // A program starts in the "C" locale; without this call nl_langinfo would not report the
    // user's character set.
    std::setlocale(LC_CTYPE, "");
    const char* set = nl_langinfo(CODESET);
    return std::strstr(set, "437") != nullptr || std::strstr(set, "850") != nullptr;
  }();
  return cp437;
}

void Put(std::string line, std::FILE* stream) {
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

}  // namespace

void TextToStandardError() { textToStandardError = true; }

void StdioText::TextLine(std::string_view line) {
  Put(CodePage437Locale() ? std::string(line) : Utf8FromCodePage437(line),
      textToStandardError ? stderr : stdout);
}

// Reports keep their bytes as given, with no conversion.
void StdioText::ErrorLine(std::string_view line) { Put(std::string(line), stderr); }

}  // namespace orbeline
