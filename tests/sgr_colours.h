// The colours of a terminal's "select graphic rendition" codes, as the
// tests' terminal models keep them: 0xRRGGBB for 24 bits, palette + n of the
// 256-colour palette, basic + n of the 16, -1 for the terminal's default.
#pragma once

#include <vector>

namespace orbeline::test {

constexpr long palette = 0x1000000, basic = 0x2000000;

// Applies the codes p of one sequence to the colours in force; false when
// one of them is no colour (the others are applied all the same).
inline bool ApplySgrColours(const std::vector<long>& p, long& foreground, long& background) {
  bool allColours = true;
  for (size_t k = 0; k < p.size(); ++k) {
    if (p[k] == 0) {
      foreground = background = -1;
    } else if (p[k] == 39) {
      foreground = -1;
    } else if (p[k] == 49) {
      background = -1;
    } else if ((p[k] == 38 || p[k] == 48) && k + 4 < p.size() && p[k + 1] == 2) {
      (p[k] == 38 ? foreground : background) = p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4];
      k += 4;
    } else if ((p[k] == 38 || p[k] == 48) && k + 2 < p.size() && p[k + 1] == 5) {
      (p[k] == 38 ? foreground : background) = palette + p[k + 2];
      k += 2;
    } else if ((p[k] >= 30 && p[k] <= 37) || (p[k] >= 90 && p[k] <= 97)) {
      foreground = basic + (p[k] >= 90 ? p[k] - 90 + 8 : p[k] - 30);
    } else if ((p[k] >= 40 && p[k] <= 47) || (p[k] >= 100 && p[k] <= 107)) {
      background = basic + (p[k] >= 100 ? p[k] - 100 + 8 : p[k] - 40);
    } else {
      allColours = false;
    }
  }
  return allColours;
}

}  // namespace orbeline::test
