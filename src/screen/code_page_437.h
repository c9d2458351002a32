// The console's character set, code page 437, in UTF-8 for the text lines
// of terminals and pages that take Unicode.
#pragma once

#include <string>
#include <string_view>

namespace orbeline {

// Each byte as its code page 437 character: 0..127 as ASCII (control codes
// kept), 128..255 as the accented letters, box drawing, Greek and signs of
// the upper half (254, the banner's small square, is U+25A0).
std::string Utf8FromCodePage437(std::string_view text);

}  // namespace orbeline
