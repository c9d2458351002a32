// The text mode on the terminal (or file) that started the program: the
// program's lines to stdout, in the local character set; reports to stderr.
#pragma once

#include "platform/platform.h"

namespace orbeline {

// From now on the program's lines go to stderr too: standard output carries
// a file's bytes.
void TextToStandardError();

class StdioText final : public TextOut {
 public:
  // Code page 437 text as the locale shows it: in UTF-8 but where the
  // locale's own set is code page 437 or a relative with the square at 254.
  void TextLine(std::string_view line) override;
  void ErrorLine(std::string_view line) override;
};

}  // namespace orbeline
