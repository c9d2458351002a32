// The arc tangent of the x87 fields, computed in IEEE binary128 (long
// double on 64-bit ARM and WebAssembly, __float128 elsewhere) and rounded to
// 64 bits. binary128 arithmetic is correctly rounded on all of them, so
// every machine gives the same bits: the correctly rounded value but for
// arguments within about 2^-46 of a rounding tie.
#include <array>
#include <cstring>

#include "arith/soft_fields.h"

namespace orbeline {
namespace soft_detail {

namespace {

#if __LDBL_MANT_DIG__ == 113
using Quad = long double;
#else
using Quad = __float128;
#endif

Quad QuadFromWords(uint64_t low, uint64_t high) {
  const uint64_t words[2] = {low, high};
  Quad q;
  std::memcpy(&q, words, sizeof q);
  return q;
}

// atan(k / 32) for k = 0..32, and pi / 2, as binary128 bit patterns (low
// word, high word), each correctly rounded.
constexpr uint64_t atanTable[33][2] = {
    {0x0000000000000000ull, 0x0000000000000000ull}, {0x4a84ef3aeedbb519ull, 0x3ff9ffd55bba9762ull},
    {0x9c6d964f25b81c5cull, 0x3ffaff55bb72cfdeull}, {0xe8c126acfcf099f0ull, 0x3ffb7ee182602f10ull},
    {0xdc65912f313e7d11ull, 0x3ffbfd5ba9aac2f6ull}, {0xc5868ec33a4a06c2ull, 0x3ffc3d6eee8c6626ull},
    {0x2268f6169f103939ull, 0x3ffc7b97b4bce5b0ull}, {0x2045ec434b8396aaull, 0x3ffcb90d7529260aull},
    {0xd62adb8f3debef44ull, 0x3ffcf5b75f92c80dull}, {0x8261948e91637f10ull, 0x3ffd18bf5a30bf17ull},
    {0xbcd38b576931a4f6ull, 0x3ffd362773707ebcull}, {0x9db5336feef7efb4ull, 0x3ffd530ad9951cd4ull},
    {0x08e715464245b9fdull, 0x3ffd6f61941e4defull}, {0x56db42e8dd23ea14ull, 0x3ffd8b24d394a1b2ull},
    {0xcb6c84f92bd2003dull, 0x3ffda64eec3cc23full}, {0xf8cf8c63db2cf319ull, 0x3ffdc0db4c94ec9eull},
    {0xf68adfc88bd97875ull, 0x3ffddac670561bb4ull}, {0x7cb8cda478fabb92ull, 0x3ffdf40dd0b54141ull},
    {0xfc5496d41396c34aull, 0x3ffe0657e94db30cull}, {0x8f6a1288f1f88e57ull, 0x3ffe1255d9bfbd2aull},
    {0x3f36b906bc2ccb88ull, 0x3ffe1e00babdefebull}, {0x0dec3189e727ef14ull, 0x3ffe2958e59308e3ull},
    {0xb440844df1c440a0ull, 0x3ffe345f01cce37bull}, {0x43d9f16924c89e0eull, 0x3ffe3f13fb89e96full},
    {0x12483350fe548afbull, 0x3ffe4978fa3269eeull}, {0xeb9122d5096b7cf2ull, 0x3ffe538f57b89061ull},
    {0x810028e4bc5e7ca4ull, 0x3ffe5d58987169b1ull}, {0x6d22b20282e888c6ull, 0x3ffe66d663923e08ull},
    {0x3ce7965b4aa42149ull, 0x3ffe700a7c578463ull}, {0xe501a822600dd01full, 0x3ffe78f6bbd5d315ull},
    {0xcc8113bac588dd26ull, 0x3ffe819d0b7158a4ull}, {0x7aa919687a21793cull, 0x3ffe89ff5ff57f1full},
    {0x8469898cc51701b8ull, 0x3ffe921fb54442d1ull},
};
constexpr uint64_t halfPi[2] = {0x8469898cc51701b8ull, 0x3fff921fb54442d1ull};

// (-1)^n / (2n + 1) for n = 1..10: the series of atan t / t - 1 in t^2.
// With |t| <= 1/64 the first term left out is below 2^-120 t.
constexpr int seriesTerms = 10;
const std::array<Quad, seriesTerms>& Series() {
  static const std::array<Quad, seriesTerms> c = [] {
    std::array<Quad, seriesTerms> terms{};
    for (int n = 1; n <= seriesTerms; ++n) terms[n - 1] = Quad(n % 2 ? -1 : 1) / Quad(2 * n + 1);
    return terms;
  }();
  return c;
}

}  // namespace

Fields Fields::Atan() const {
  if (IsNaN()) return Quiet(*this);
  if (IsZero()) return *this;
  uint64_t low, high;
  ToQuadBits(low, high);
  Quad a = QuadFromWords(low, high & ~topBit);  // |x|, exactly
  // atan |x| = pi/2 - atan(1/|x|) above 1; then atan a = atan c + atan t
  // with c = k/32 the nearest table point and t = (a - c) / (1 + a c).
  const bool inverted = a > 1;
  if (inverted) a = 1 / a;
  const int k = int(a * 32 + Quad(0.5));
  const Quad c = Quad(k) / 32;
  const Quad t = (a - c) / (1 + a * c);  // a - c is exact
  const Quad t2 = t * t;
  const std::array<Quad, seriesTerms>& series = Series();
  Quad s = 0;
  for (int n = seriesTerms - 1; n >= 0; --n) s = series[n] + t2 * s;
  Quad r = QuadFromWords(atanTable[k][0], atanTable[k][1]) + (t + t * t2 * s);
  if (inverted) r = QuadFromWords(halfPi[0], halfPi[1]) - r;
  uint64_t words[2];
  std::memcpy(words, &r, sizeof r);
  return FromQuadBits(words[0], words[1] | (high & topBit));
}

}  // namespace soft_detail
}  // namespace orbeline
