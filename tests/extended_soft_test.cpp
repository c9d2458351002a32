// The soft extended type against the x87 unit: on x86-64 long double is the
// reference, so every operation and conversion must give its bits (and its
// overflow and division-by-zero flags) on random and edge operands. Other
// machines have no such reference; there the type is checked through the
// pictures and the recorded results of extended_digest_test.cpp.
#if defined(__x86_64__) && __LDBL_MANT_DIG__ == 64
#include "arith/extended_soft.h"
#include "arith/power_chain.h"

#include <gtest/gtest.h>
#include <quadmath.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace orbeline {
namespace {

using S = SoftExtended;
using L = long double;

static_assert(std::numeric_limits<L>::digits == 64, "the oracle is the x87 format");

L Native(uint16_t signExponent, uint64_t significand) {
  return L(S::FromBits(signExponent, significand));
}

std::string Hex(L v) {
  const S s(v);
  char text[64];
  std::snprintf(text, sizeof text, "%04x:%016llx (%.21Lg)", s.SignExponent(),
                static_cast<unsigned long long>(s.Significand()), v);
  return text;
}

// Every bit, a NaN's sign and payload too.
bool SameBits(L a, L b) {
  const S x(a), y(b);
  return x.SignExponent() == y.SignExponent() && x.Significand() == y.Significand();
}

// The two flags the program checks, raised natively and in software.
constexpr int nativeFlags = FE_OVERFLOW | FE_DIVBYZERO;
unsigned NativeFlags() {
  const int raised = std::fetestexcept(nativeFlags);
  return (raised & FE_OVERFLOW ? softOverflow : 0) | (raised & FE_DIVBYZERO ? softDivisionByZero : 0);
}
void ClearFlags() {
  std::feclearexcept(FE_ALL_EXCEPT);
  softFlags = 0;
}
unsigned SoftFlags() { return softFlags & (softOverflow | softDivisionByZero); }

// Operands: random x87 numbers of several kinds, and the edge values.
class Operands {
 public:
  explicit Operands(uint64_t seed) : random_(seed) {}

  uint64_t Bits() { return random_(); }
  int Range(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  L Normal(int lowPower, int highPower) {
    const uint16_t sign = Bits() & 1 ? 0x8000 : 0;
    return Native(uint16_t(sign | (S::bias + Range(lowPower, highPower))), Bits() | S::topBit);
  }
  // Floats of the scenes' magnitudes, widened: what most of the core computes with.
  L Float() {
    const float f = std::ldexp(float(Bits() >> 40) * 0x1p-24f + 0.5f, Range(-30, 30));
    return Bits() & 1 ? -f : f;
  }
  // A leading bit and up to two more: exact results with long runs of
  // zeros, where ties and the sticky bit decide the rounding.
  L Sparse(int lowPower, int highPower) {
    uint64_t m = S::topBit;
    for (int k = Range(0, 2); k > 0; --k) m |= 1ull << Range(0, 62);
    const uint16_t sign = Bits() & 1 ? 0x8000 : 0;
    return Native(uint16_t(sign | (S::bias + Range(lowPower, highPower))), m);
  }
  L Denormal() { return Native(Bits() & 1 ? 0x8000 : 0, Bits() >> Range(1, 63)); }
  // Doubles of any 53-bit significand: what the type keeps as a double.
  L Double(int lowPower, int highPower) {
    const uint64_t m = (Bits() | S::topBit) & ~0x7FFull;
    const uint16_t sign = Bits() & 1 ? 0x8000 : 0;
    return Native(uint16_t(sign | (S::bias + Range(lowPower, highPower))), m);
  }
  // A neighbour of v: a few units of the last place away, or a power of two
  // apart, to provoke cancellation and ties.
  L Near(L v) {
    S s(v);
    const uint64_t m = s.Significand() + uint64_t(int64_t(Range(-4, 4)));
    const int exponent = (s.SignExponent() & 0x7FFF) + Range(-2, 2);
    // (no pseudo-denormals: the unit never makes them)
    if (!(m >> 63) || exponent < 1 || exponent >= S::maxExponent) return v;
    return Native(uint16_t((Bits() & 0x8000) | exponent), m);
  }
  L Any() {
    switch (Range(0, 9)) {
      case 0: return Normal(-16382, 16383);     // the whole range
      case 1: return Normal(16300, 16383);      // near overflow
      case 2: return Normal(-16382, -16300);    // near underflow
      case 3: return Denormal();
      case 4: case 5: return Float();
      default: return Normal(-70, 70);
    }
  }

 private:
  std::mt19937_64 random_;
};

std::vector<L> EdgeValues() {
  std::vector<L> values = {0.0L, -0.0L, 1.0L, -1.0L, 0.5L, 2.0L, 3.0L, 0.1L, 1e-30L, 1e30L,
                           std::numeric_limits<L>::infinity(), -std::numeric_limits<L>::infinity(),
                           std::numeric_limits<L>::quiet_NaN(), std::numeric_limits<L>::max(),
                           -std::numeric_limits<L>::max(), std::numeric_limits<L>::min(),
                           std::numeric_limits<L>::denorm_min(), -std::numeric_limits<L>::denorm_min(),
                           Native(0, 0x4000000000000000ull),           // largest-bit denormal
                           Native(0, ~0ull >> 1),                      // largest denormal
                           Native(S::bias, ~0ull),                     // 2 - 2^-63
                           Native(S::bias, S::topBit | 1),             // 1 + 2^-63
                           Native(S::bias - 64, S::topBit),            // 2^-64: half a unit of 1
                           Native(S::bias - 63, S::topBit | 1ull << 62),  // 3 * 2^-65
                           Native(S::bias + 63, ~0ull),                // 2^64 - 1
                           L(FLT_MAX), L(FLT_MAX) * (1 + 0x1p-25L), L(FLT_MIN), L(FLT_TRUE_MIN),
                           L(DBL_MAX), L(DBL_TRUE_MIN), 65504.5L, 2147483647.5L, -2147483648.5L,
                           32767.5L, -32768.5L, 2.5L, -2.5L, 3.5L, 0.49999999999999999997L,
                           // NaNs: quiet and signalling, either sign, with payloads
                           -std::numeric_limits<L>::quiet_NaN(), std::numeric_limits<L>::signaling_NaN(),
                           Native(0xFFFF, S::topBit | 1),                  // signalling, the smallest payload
                           Native(0x7FFF, S::topBit | 0x4000000000000001ull),
                           Native(0xFFFF, S::topBit | 0x4000000000000001ull),  // the same, negative
                           Native(0x7FFF, S::topBit | 0x2000000000000000ull)};
  return values;
}

using Binary = std::function<L(L, L)>;
using SoftBinary = std::function<S(S, S)>;

// Runs op on both sides for the pairs and reports the first few that differ.
void ExpectSameBinary(const char* name, const SoftBinary& soft, const Binary& native,
                      const std::vector<std::pair<L, L>>& pairs) {
  int failures = 0;
  for (const auto& [a, b] : pairs) {
    ClearFlags();
    volatile L va = a, vb = b;
    const L expected = native(va, vb);
    const unsigned expectedFlags = NativeFlags();
    const L got = L(soft(S(a), S(b)));
    if (!SameBits(got, expected) || SoftFlags() != expectedFlags) {
      ADD_FAILURE() << name << " " << Hex(a) << ", " << Hex(b) << ": x87 " << Hex(expected)
                    << " flags " << expectedFlags << ", soft " << Hex(got) << " flags " << SoftFlags();
      if (++failures == 5) return;
    }
  }
}

std::vector<std::pair<L, L>> Pairs(uint64_t seed, int count) {
  Operands o(seed);
  std::vector<std::pair<L, L>> pairs;
  const std::vector<L> edges = EdgeValues();
  for (L a : edges) {
    for (L b : edges) pairs.emplace_back(a, b);
  }
  for (int i = 0; i < count; ++i) {
    const L a = o.Any();
    switch (o.Range(0, 3)) {
      case 0: pairs.emplace_back(a, o.Near(a)); break;  // cancellation, ties
      case 1: pairs.emplace_back(a, edges[size_t(o.Range(0, int(edges.size()) - 1))]); break;
      default: pairs.emplace_back(a, o.Any()); break;
    }
  }
  // Sparse significands: sums across every alignment, and products and
  // quotients that fall into the denormals or out of the range.
  for (int i = 0; i < 100000; ++i) {
    pairs.emplace_back(o.Sparse(-70, 70), o.Sparse(-70, 70));
    pairs.emplace_back(o.Sparse(-8191, -8150), o.Sparse(-8300, -8191));
    pairs.emplace_back(o.Sparse(-16382, -16300), o.Sparse(-40, 40));
    pairs.emplace_back(o.Sparse(8150, 8192), o.Sparse(8150, 8192));
  }
  // Doubles, whose quotients the type works out in double precision, and
  // quotients that come out exact.
  for (int i = 0; i < 100000; ++i) {
    const L a = o.Double(-60, 60), b = o.Double(-60, 60);
    pairs.emplace_back(a, b);
    pairs.emplace_back(L(double(a) * double(b)), b);
    pairs.emplace_back(o.Double(-1000, 1000), o.Double(-1000, 1000));
  }
  // Sums that land exactly halfway between two neighbours.
  for (int i = 0; i < 2000; ++i) {
    const L a = o.Normal(-10, 10);
    const S s(a);
    const L halfUnit = Native(uint16_t((s.SignExponent() & 0x7FFF) - 64), S::topBit);
    pairs.emplace_back(a, halfUnit * o.Range(1, 7));
    pairs.emplace_back(a, -halfUnit * o.Range(1, 7));
  }
  return pairs;
}

TEST(SoftExtended, ArithmeticGivesTheX87Bits) {
  const std::vector<std::pair<L, L>> pairs = Pairs(1, 400000);
  ExpectSameBinary("+", std::plus<S>(), std::plus<L>(), pairs);
  ExpectSameBinary("-", std::minus<S>(), std::minus<L>(), pairs);
  ExpectSameBinary("*", std::multiplies<S>(), std::multiplies<L>(), pairs);
  ExpectSameBinary("/", std::divides<S>(), std::divides<L>(), pairs);
  // Products and quotients whose exact value sits on a rounding tie: a
  // 33-bit by 32-bit significand product has 64 or 65 bits.
  Operands o(2);
  std::vector<std::pair<L, L>> ties;
  for (int i = 0; i < 100000; ++i) {
    const L a = std::ldexp(L((o.Bits() >> 31) | 1ull << 32), o.Range(-40, 0));
    const L b = std::ldexp(L((o.Bits() >> 32) | 1ull << 31 | 1), o.Range(-40, 0));
    ties.emplace_back(a, b);
  }
  ExpectSameBinary("* (ties)", std::multiplies<S>(), std::multiplies<L>(), ties);
}

// NaN operands, the unit's own rules: the NaN quieted with its sign and
// payload (a - NaN too), of two the quiet one or the larger significand.
// Random NaNs of both kinds and signs, against each other (equal
// significands included) and against numbers, on both sides.
TEST(SoftExtended, NaNResultsGiveTheX87Bits) {
  Operands o(12);
  auto nan = [&] {
    uint64_t m = S::topBit | (o.Bits() >> o.Range(1, 63));
    if (o.Range(0, 1)) m |= 1ull << 62;  // quiet
    if (m == S::topBit) m |= 1;          // not the infinity
    return Native(uint16_t(o.Range(0, 1) ? 0xFFFF : 0x7FFF), m);
  };
  std::vector<std::pair<L, L>> pairs;
  for (int i = 0; i < 20000; ++i) {
    const L a = nan(), b = nan(), v = o.Any();
    pairs.emplace_back(a, b);
    pairs.emplace_back(a, -a);
    S quiet(a);
    pairs.emplace_back(a, Native(quiet.SignExponent(), quiet.Significand() | 1ull << 62));
    pairs.emplace_back(a, v);
    pairs.emplace_back(v, a);
  }
  ExpectSameBinary("+", std::plus<S>(), std::plus<L>(), pairs);
  ExpectSameBinary("-", std::minus<S>(), std::minus<L>(), pairs);
  ExpectSameBinary("*", std::multiplies<S>(), std::multiplies<L>(), pairs);
  ExpectSameBinary("/", std::divides<S>(), std::divides<L>(), pairs);
}

// A float's NaN, which the type keeps as a double: the same bits as the
// unit's after every operation, unordered, and a float again without the
// overflow flag.
TEST(SoftExtended, FloatNaNsActAsTheUnitsNaNs) {
  Operands o(13);
  int failures = 0;
  for (int i = 0; i < 20000 && failures < 5; ++i) {
    uint32_t bits = 0x7F800000u | uint32_t(o.Bits() >> 41) | (o.Range(0, 1) ? 0x80000000u : 0);
    if ((bits & 0x7FFFFF) == 0) bits |= 1;
    volatile float f = std::bit_cast<float>(bits);
    // A signalling one may come back unquieted: the compiler takes float to
    // double and back for no change (it assumes no signalling NaNs, here
    // and in the x87 build alike).
    const bool quiet = bits & 0x400000;
    const float g = float(o.Float());
    const S sf(f), sg(g);
    volatile L lf = f, lg = g;
    ClearFlags();
    const float nativeFloat = float(lf);
    const unsigned expectedFlags = NativeFlags();
    const float softFloat = float(sf);
    const bool same = SameBits(L(sf + sg), lf + lg) && SameBits(L(sg - sf), lg - lf) &&
                      SameBits(L(sf * sg), lf * lg) && SameBits(L(sg / sf), lg / lf) &&
                      SameBits(L(sf.Sqrt()), sqrtl(lf)) && SameBits(L(sf.Nearest()), rintl(lf)) &&
                      (quiet ? std::bit_cast<uint32_t>(softFloat) == std::bit_cast<uint32_t>(nativeFloat)
                             : std::isnan(softFloat)) &&
                      SoftFlags() == expectedFlags && sf.IsNaN() && !(sf == sf) && sf != sf &&
                      !(sf < sg) && !(sf >= sg) && !(sg <= sf) && !(sg > sf);
    if (!same) {
      ADD_FAILURE() << "float NaN " << std::hex << bits;
      ++failures;
    }
  }
}

// WebAssembly's wide product, from 32-bit halves, against the compiler's
// 128-bit one: full operands, and ones with a low half of zero (floats'
// significands), which take the two-product path.
TEST(SoftExtended, WideProductFromHalvesIsExact) {
  Operands o(11);
  const uint64_t edges[] = {0, 1, 0xFFFFFFFFull, 1ull << 32, 0xFFFFFFFF00000000ull, S::topBit, ~0ull};
  std::vector<std::pair<uint64_t, uint64_t>> pairs;
  for (uint64_t a : edges) {
    for (uint64_t b : edges) pairs.emplace_back(a, b);
  }
  for (int i = 0; i < 300000; ++i) {
    const uint64_t a = o.Bits(), b = o.Bits();
    pairs.emplace_back(a, b);
    pairs.emplace_back(a, b & ~0xFFFFFFFFull);
    pairs.emplace_back(a & ~0xFFFFFFFFull, b);
    pairs.emplace_back(a & ~0xFFFFFFFFull, b & ~0xFFFFFFFFull);
  }
  int failures = 0;
  for (const auto& [a, b] : pairs) {
    uint64_t high, low;
    soft_detail::MultiplyWideInHalves(a, b, high, low);
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    if (high != uint64_t(p >> 64) || low != uint64_t(p)) {
      ADD_FAILURE() << std::hex << a << " * " << b;
      if (++failures == 5) return;
    }
  }
}

TEST(SoftExtended, UnaryOperationsGiveTheX87Bits) {
  struct Case {
    const char* name;
    std::function<S(S)> soft;
    std::function<L(L)> native;
  };
  const Case cases[] = {
      {"sqrt", [](S v) { return v.Sqrt(); }, [](L v) { return sqrtl(v); }},
      {"nearest", [](S v) { return v.Nearest(); }, [](L v) { return rintl(v); }},
      {"floor", [](S v) { return v.Floor(); }, [](L v) { return floorl(v); }},
      {"negate", [](S v) { return -v; }, [](L v) { return -v; }},
  };
  Operands o(3);
  std::vector<L> values = EdgeValues();
  for (int i = 0; i < 300000; ++i) values.push_back(o.Any());
  for (int i = 0; i < 100000; ++i) values.push_back(std::ldexp(L(int64_t(o.Bits())), o.Range(-70, 0)));
  for (int i = 0; i < 20000; ++i) values.push_back(L(o.Range(-100000, 100000)) + 0.5L);  // ties
  for (int i = 0; i < 200000; ++i) values.push_back(o.Double(-900, 900));  // roots taken in double
  for (int i = 0; i < 20000; ++i) {  // squares of doubles of 26 bits: exact roots in double
    const double root = std::ldexp(double((o.Bits() >> 38) | 1ull << 25), o.Range(-60, 40));
    values.push_back(L(root * root));
  }
  for (int i = 0; i < 20000; ++i) {  // squares and their neighbours: exact and nearly exact roots
    const L root = L((o.Bits() >> 32) | 1ull << 31);
    values.push_back(root * root);
    values.push_back(root * root + 1);
    values.push_back(root * root - 1);
  }
  for (const Case& c : cases) {
    int failures = 0;
    for (L v : values) {
      ClearFlags();
      volatile L vv = v;
      const L expected = c.native(vv);
      const unsigned expectedFlags = NativeFlags();
      const L got = L(c.soft(S(v)));
      if (!SameBits(got, expected) || SoftFlags() != expectedFlags) {
        ADD_FAILURE() << c.name << " " << Hex(v) << ": x87 " << Hex(expected) << ", soft " << Hex(got);
        if (++failures == 5) break;
      }
    }
  }
}

// Floats for the short paths that take floats: the scenes' magnitudes, the
// ends of the range, zeros, infinities and NaNs.
float AnyFloat(Operands& o) {
  static const float edges[] = {0.0f, -0.0f, 1.0f, -1.0f, FLT_MAX, -FLT_MAX, FLT_MIN, FLT_TRUE_MIN,
                                -FLT_TRUE_MIN, 0x1.fffffep-127f, INFINITY, -INFINITY, NAN, -NAN};
  switch (o.Range(0, 9)) {
    case 0: return edges[o.Range(0, int(std::size(edges)) - 1)];
    case 1: return std::bit_cast<float>(uint32_t(o.Bits()));  // any bits at all
    default: return float(o.Float());
  }
}

TEST(SoftExtended, SumOfProductsGivesTheX87Bits) {
  Operands o(13);
  int failures = 0;
  for (int i = 0; i < 400000; ++i) {
    float f[6];
    for (float& v : f) v = AnyFloat(o);
    switch (i % 4) {
      case 0: f[2] = -f[0], f[3] = f[1]; break;  // the first sum cancels
      case 1: f[4] = -(f[0] * f[1] + f[2] * f[3]), f[5] = 1; break;  // the second nearly does
      default: break;
    }
    ClearFlags();
    volatile L v[6] = {f[0], f[1], f[2], f[3], f[4], f[5]};
    const L expected = v[0] * v[1] + v[2] * v[3] + v[4] * v[5];
    const unsigned expectedFlags = NativeFlags();
    const L got = L(S::SumOfProducts(f[0], f[1], f[2], f[3], f[4], f[5]));
    if (!SameBits(got, expected) || SoftFlags() != expectedFlags) {
      ADD_FAILURE() << "sum of products of " << f[0] << " " << f[1] << " " << f[2] << " " << f[3] << " "
                    << f[4] << " " << f[5] << ": x87 " << Hex(expected) << ", soft " << Hex(got);
      if (++failures == 5) return;
    }
  }
}

// Operands that the type takes straight from floats (where it knows their
// doubles' low bits are zero), floats of every kind, the NaNs and the ends
// of the range too: each operation gives the unit's bits and flags.
TEST(SoftExtended, OperationsOnFloatsGiveTheX87Bits) {
  Operands o(17);
  struct Case {
    const char* name;
    std::function<S(float, float)> soft;
    Binary native;
  };
  const Case cases[] = {{"sum", [](float x, float y) { return S(S(x) + S(y)); }, std::plus<L>()},
                        {"difference", [](float x, float y) { return S(S(x) - S(y)); }, std::minus<L>()},
                        {"product", [](float x, float y) { return S(S(x) * S(y)); }, std::multiplies<L>()},
                        {"quotient", [](float x, float y) { return S(S(x) / S(y)); }, std::divides<L>()}};
  int failures = 0;
  for (int i = 0; i < 200000; ++i) {
    const float x = AnyFloat(o), y = AnyFloat(o);
    for (const Case& c : cases) {
      ClearFlags();
      volatile L vx = x, vy = y;
      const L expected = c.native(vx, vy);
      const unsigned expectedFlags = NativeFlags();
      const L got = L(c.soft(x, y));
      if (!SameBits(got, expected) || SoftFlags() != expectedFlags) {
        ADD_FAILURE() << c.name << " of floats " << x << ", " << y << ": x87 " << Hex(expected) << ", soft "
                      << Hex(got);
        if (++failures == 5) return;
      }
    }
  }
}

// The short path of powers, against the same products on the unit: the
// highlight's power, and the largest power it is made for, whose products
// reach furthest toward both ends of the range from FLT_MAX and FLT_TRUE_MIN.
template <unsigned n>
void ExpectSamePowers(const std::vector<float>& floats) {
  int failures = 0;
  for (float s : floats) {
    ClearFlags();
    volatile L v = s;
    const L expected = PowerBySquaringOf<n>(L(v));
    const unsigned expectedFlags = NativeFlags();
    const L got = L(S::PowerOfFloat<n>(s));
    if (!SameBits(got, expected) || SoftFlags() != expectedFlags) {
      ADD_FAILURE() << s << "^" << n << ": x87 " << Hex(expected) << ", soft " << Hex(got);
      if (++failures == 5) return;
    }
  }
}

TEST(SoftExtended, PowersOfFloatsGiveTheX87Bits) {
  Operands o(14);
  std::vector<float> floats;
  for (int i = 0; i < 200000; ++i) floats.push_back(AnyFloat(o));
  for (int i = 0; i < 100000; ++i) floats.push_back(float(o.Bits() >> 40) * 0x1p-24f);  // the highlight's [0, 1)
  ExpectSamePowers<82>(floats);
  ExpectSamePowers<109>(floats);
  ExpectSamePowers<3>(floats);
  ExpectSamePowers<1>(floats);
}

// A sum, difference, product, quotient or root rounded to a float at once,
// which the type may take from the double result: the float and the
// overflow flag of the unit's 64-bit result stored as a float. Operands of
// every kind, and results on and next to the points halfway between two
// floats, where the double result alone cannot tell.
TEST(SoftExtended, ResultsRoundedToFloatsGiveTheX87Floats) {
  Operands o(15);
  std::vector<std::pair<L, L>> pairs = Pairs(16, 200000);
  std::vector<L> roots = EdgeValues();
  for (int i = 0; i < 200000; ++i) {
    pairs.emplace_back(AnyFloat(o), AnyFloat(o));
    pairs.emplace_back(o.Double(-200, 200), AnyFloat(o));
    roots.push_back(o.Double(-300, 300));
    roots.push_back(AnyFloat(o));
    // m halfway between two floats (also above FLT_MAX and among the
    // denormals), and operands whose exact results lie on m or within
    // 2^-53 of it.
    const float f = std::fabs(AnyFloat(o));
    if (!std::isfinite(f)) continue;
    const double m = (double(f) + double(std::nextafter(f, INFINITY))) / 2;
    const double y = double(float(o.Float())), wide = double(o.Double(-30, 30));
    pairs.emplace_back(L(m * y), y);
    pairs.emplace_back(L(std::nextafter(m * y, 0.0)), y);
    pairs.emplace_back(L(m * y) * (1 + 0x1p-60L), y);
    pairs.emplace_back(L(m * wide), wide);
    pairs.emplace_back(L(m / wide), wide);
    pairs.emplace_back(L(m - wide), wide);
    pairs.emplace_back(L(m + wide), wide);
    pairs.emplace_back(L(m) - L(float(wide)), L(float(wide)));
    roots.push_back(L(m) * L(m));
    roots.push_back(L(std::nextafter(double(L(m) * L(m)), INFINITY)));
    roots.push_back(L(m) * L(m) * (1 - 0x1p-62L));
  }
  int failures = 0;
  auto check = [&](const char* what, L v, L w, float native, unsigned expectedFlags, float soft) {
    if (std::bit_cast<uint32_t>(native) == std::bit_cast<uint32_t>(soft) && SoftFlags() == expectedFlags) {
      return true;
    }
    ADD_FAILURE() << what << " of " << Hex(v) << ", " << Hex(w) << ": x87 " << native << " flags "
                  << expectedFlags << ", soft " << soft << " flags " << SoftFlags();
    return ++failures < 5;
  };
  // float(x op y) on the soft side: the float of the pending result.
  struct Case {
    const char* name;
    std::function<float(S, S)> soft;
    Binary native;
  };
  const Case cases[] = {{"float sum", [](S x, S y) { return float(x + y); }, std::plus<L>()},
                        {"float difference", [](S x, S y) { return float(x - y); }, std::minus<L>()},
                        {"float product", [](S x, S y) { return float(x * y); }, std::multiplies<L>()},
                        {"float quotient", [](S x, S y) { return float(x / y); }, std::divides<L>()}};
  for (const Case& c : cases) {
    for (const auto& [a, b] : pairs) {
      ClearFlags();
      volatile L va = a, vb = b;
      const float native = float(c.native(va, vb));
      const unsigned expectedFlags = NativeFlags();
      if (!check(c.name, a, b, native, expectedFlags, c.soft(S(a), S(b)))) return;
    }
  }
  for (L v : roots) {
    ClearFlags();
    volatile L vv = v;
    const float native = float(sqrtl(vv));
    const unsigned expectedFlags = NativeFlags();
    if (!check("float root", v, 0, native, expectedFlags, float(Sqrt(S(v))))) return;
  }
}

TEST(SoftExtended, ConversionsToFloatDoubleAndIntegersGiveTheX87Results) {
  Operands o(4);
  std::vector<L> values = EdgeValues();
  for (int i = 0; i < 300000; ++i) values.push_back(o.Any());
  for (int i = 0; i < 100000; ++i) values.push_back(o.Normal(-160, 130));  // float overflow and denormals
  for (int i = 0; i < 100000; ++i) values.push_back(o.Normal(-1080, 1030));
  for (int i = 0; i < 20000; ++i) {  // halfway between two floats or two doubles
    const S f(float(o.Float()));
    values.push_back(L(S::FromBits(f.SignExponent(), f.Significand() | 1ull << 39)));
    values.push_back(L(S::FromBits(f.SignExponent(), f.Significand() | 1ull << 10)));
  }
  int failures = 0;
  auto fail = [&](const char* what, L v, const std::string& expected, const std::string& got) {
    ADD_FAILURE() << what << " of " << Hex(v) << ": x87 " << expected << ", soft " << got;
    return ++failures < 10;
  };
  for (L v : values) {
    volatile L vv = v;
    ClearFlags();
    const float nativeFloat = float(vv);
    unsigned expectedFlags = NativeFlags();
    const float softFloat = float(S(v));
    if (std::bit_cast<uint32_t>(nativeFloat) != std::bit_cast<uint32_t>(softFloat)) {
      if (!fail("float", v, std::to_string(nativeFloat), std::to_string(softFloat))) return;
    }
    if (SoftFlags() != expectedFlags && !fail("float flags", v, std::to_string(expectedFlags), std::to_string(SoftFlags()))) return;
    ClearFlags();
    const double nativeDouble = double(vv);
    expectedFlags = NativeFlags();
    const double softDouble = double(S(v));
    if (std::bit_cast<uint64_t>(nativeDouble) != std::bit_cast<uint64_t>(softDouble)) {
      if (!fail("double", v, std::to_string(nativeDouble), std::to_string(softDouble))) return;
    }
    if (SoftFlags() != expectedFlags && !fail("double flags", v, std::to_string(expectedFlags), std::to_string(SoftFlags()))) return;
    // Integers: only where C++ defines the conversion.
    const L t = truncl(v);
    if (t > -32769 && t < 32768 && int16_t(vv) != int16_t(S(v))) {
      if (!fail("int16", v, std::to_string(int16_t(vv)), std::to_string(int16_t(S(v))))) return;
    }
    if (t > -2147483649.0L && t < 2147483648.0L && int32_t(vv) != int32_t(S(v))) {
      if (!fail("int32", v, std::to_string(int32_t(vv)), std::to_string(int32_t(S(v))))) return;
    }
    if (t >= -0x1p63L && t < 0x1p63L && int64_t(vv) != int64_t(S(v))) {
      if (!fail("int64", v, std::to_string(int64_t(vv)), std::to_string(int64_t(S(v))))) return;
    }
  }
}

TEST(SoftExtended, ConversionsFromFloatDoubleAndIntegersAreExact) {
  Operands o(5);
  int failures = 0;
  auto check = [&](L expected, S got, const std::string& what) {
    if (!SameBits(L(got), expected)) {
      ADD_FAILURE() << what << ": " << Hex(expected) << " became " << Hex(L(got));
      return ++failures < 10;
    }
    return true;
  };
  const float floats[] = {0.0f, -0.0f, FLT_TRUE_MIN, -FLT_MIN, FLT_MAX, INFINITY, -INFINITY, 0.8f, 2.9999f};
  for (float f : floats) check(L(f), S(f), "float " + std::to_string(f));
  const double doubles[] = {0.0, -0.0, DBL_TRUE_MIN, DBL_MIN, -DBL_MAX, INFINITY, 20.212677772670727};
  for (double d : doubles) check(L(d), S(d), "double " + std::to_string(d));
  for (int i = 0; i < 200000; ++i) {
    const uint32_t fb = uint32_t(o.Bits());
    volatile float f = std::bit_cast<float>(fb);
    if (!check(L(f), S(f), "float bits " + std::to_string(fb))) return;
    const uint64_t db = o.Bits();
    volatile double d = std::bit_cast<double>(db);
    if (!check(L(d), S(d), "double bits " + std::to_string(db))) return;
    const int64_t n = int64_t(o.Bits()) >> o.Range(0, 63);
    if (!check(L(n), S(n), "int64 " + std::to_string(n))) return;
    const uint64_t u = o.Bits() >> o.Range(0, 63);
    if (!check(L(u), S(u), "uint64 " + std::to_string(u))) return;
    const int16_t small = int16_t(o.Bits());
    if (!check(L(small), S(small), "int16 " + std::to_string(small))) return;
  }
  check(L(INT64_MIN), S(INT64_MIN), "INT64_MIN");
  check(L(UINT64_MAX), S(UINT64_MAX), "UINT64_MAX");
  EXPECT_TRUE(std::isnan(float(S(std::numeric_limits<float>::quiet_NaN()))));
  EXPECT_TRUE(std::isnan(double(S(std::numeric_limits<double>::quiet_NaN()))));
}

TEST(SoftExtended, ComparisonsMatchX87) {
  std::vector<std::pair<L, L>> pairs = Pairs(6, 100000);
  Operands o(7);
  for (int i = 0; i < 20000; ++i) {
    const L a = o.Any();
    pairs.emplace_back(a, a);
    pairs.emplace_back(a, -a);
  }
  int failures = 0;
  for (const auto& [a, b] : pairs) {
    volatile L x = a, y = b;
    const bool native[] = {x == y, x != y, x < y, x <= y, x > y, x >= y};
    const S sa(a), sb(b);
    const bool soft[] = {sa == sb, sa != sb, sa < sb, sa <= sb, sa > sb, sa >= sb};
    for (int k = 0; k < 6; ++k) {
      if (native[k] != soft[k]) {
        ADD_FAILURE() << "comparison " << k << " of " << Hex(a) << " and " << Hex(b);
        if (++failures == 5) return;
      }
    }
  }
}

// The binary128 conversions are how the soft type reads a long double
// literal and computes its arc tangent where long double is binary128.
TEST(SoftExtended, QuadConversionsMatchTheCompilers) {
  Operands o(8);
  int failures = 0;
  std::vector<L> values = EdgeValues();
  for (int i = 0; i < 200000; ++i) values.push_back(o.Any());
  for (L v : values) {  // extended to quad is exact
    const __float128 q = __float128(v);
    uint64_t words[2], low, high;
    std::memcpy(words, &q, 16);
    S(v).ToQuadBits(low, high);
    if (!std::isnan(v) && (low != words[0] || high != words[1])) {
      ADD_FAILURE() << "to quad " << Hex(v);
      if (++failures == 5) return;
    }
  }
  for (int i = 0; i < 300000; ++i) {  // quad to extended rounds to nearest even
    uint64_t words[2] = {o.Bits(), o.Bits()};
    const int kind = o.Range(0, 5);
    if (kind == 0) words[1] &= 0x8000FFFFFFFFFFFFull;  // quad denormals: zero in extended
    if (kind == 1) words[1] = (words[1] & 0x8000FFFFFFFFFFFFull) | uint64_t(o.Range(1, 64)) << 48;
    if (kind == 2) words[0] = (words[0] & ~((1ull << 49) - 1)) | 1ull << 48;  // ties
    if (kind == 3) words[1] = (words[1] & 0x8000FFFFFFFFFFFFull) | uint64_t(0x7FFE) << 48;
    if (kind == 4) {  // quad denormals on an extended denormal's tie, and just above it
      words[1] &= 0x8000FFFFFFFFFFFFull;
      words[0] = (words[0] & ~((1ull << 49) - 1)) | 1ull << 48 | (o.Bits() & 1 ? 0 : o.Bits() >> o.Range(16, 63));
    }
    __float128 q;
    std::memcpy(&q, words, 16);
    if (isnanq(q)) continue;
    ClearFlags();
    volatile __float128 vq = q;
    const L expected = L(vq);
    const unsigned expectedFlags = NativeFlags();
    const S got = S::FromQuadBits(words[0], words[1]);
    if (!SameBits(L(got), expected) || SoftFlags() != expectedFlags) {
      ADD_FAILURE() << "from quad " << std::hex << words[1] << ":" << words[0] << ": x87 " << Hex(expected)
                    << ", soft " << Hex(L(got));
      if (++failures == 10) return;
    }
  }
}

// The unit's fpatan is within an ulp but not always correctly rounded: the
// soft arc tangent is checked against the correctly rounded value, and
// against the unit through the float that the core stores it in.
TEST(SoftExtended, ArcTangentIsCorrectlyRoundedAndAgreesWithX87AsAFloat) {
  Operands o(9);
  std::vector<L> values = EdgeValues();
  for (int i = 0; i < 300000; ++i) {
    // quotients of two floats of a unit normal: the core's argument
    const float z = float(o.Bits() >> 40) * 0x1p-23f - 1, x = float(o.Bits() >> 40) * 0x1p-23f - 1;
    if (x != 0) values.push_back(L(z) / x);
  }
  for (int i = 0; i < 100000; ++i) values.push_back(o.Any());
  int failures = 0, ulpApart = 0;
  for (L v : values) {
    const S got = S(v).Atan();
    const L x87 = atanl(v);
    const L rounded = L(atanq(__float128(v)));
    if (std::isnan(v)) {
      EXPECT_TRUE(SameBits(L(got), x87)) << Hex(v);
      continue;
    }
    const bool apart = !SameBits(L(got), x87);
    ulpApart += apart;
    const bool nearX87 = !apart || std::nextafterl(x87, L(got)) == L(got);
    if (!SameBits(L(got), rounded) || !nearX87 || float(got) != float(x87)) {
      ADD_FAILURE() << "atan " << Hex(v) << ": correctly rounded " << Hex(rounded) << ", x87 " << Hex(x87)
                    << ", soft " << Hex(L(got));
      if (++failures == 5) return;
    }
  }
  // The unit's own rounding differs in a few cases in a hundred.
  EXPECT_LT(ulpApart, int(values.size()) / 20);
}

L Sqrt(L v) { return sqrtl(v); }
L Nearest(L v) { return rintl(v); }
L FloorX(L v) { return floorl(v); }

// The core's expressions mix the type with floats, doubles, ints and long
// double literals; written once, they give the same floats either way.
template <class T>
std::vector<float> CoreExpressions(float a, float b, float c, float d) {
  std::vector<float> out;
  out.push_back(float(T(a) * b - T(c) * d));
  out.push_back(float((T(a) * b + T(c) * d) + T(a) * d));
  out.push_back(float(2 * (T(a) * c)));
  out.push_back(float(1 / Sqrt(T(a) * a + T(b) * b + 1)));
  out.push_back(float(T(a) * 20.212677772670727 + int16_t(7)));
  out.push_back(float(T(a) * 2.9999f - 1));
  out.push_back(float(-T(b) * c));
  out.push_back(float(T(100) * 2 + 80));
  out.push_back(float((1 - T(c)) * int16_t(200) + int16_t(17) * d));
  T n = Nearest(T(a) * 1000);
  out.push_back(float(n));
  out.push_back(n >= -2147483648.0L && n <= 2147483647.0L ? 1.0f : 0.0f);
  out.push_back(float(FloorX(T(b) * 127)));
  T e = T(c) - d;
  if (e < 0) e += 86400;
  out.push_back(float(e));
  out.push_back(T(a) * b > 0.1f ? 1.0f : 0.0f);
  out.push_back(float(int32_t(Nearest(T(d) * 255))));
  return out;
}

TEST(SoftExtended, CoreShapedExpressionsGiveTheSameFloats) {
  Operands o(10);
  int failures = 0;
  for (int i = 0; i < 50000; ++i) {
    const float a = float(o.Float()), b = float(o.Float()), c = float(o.Float()), d = float(o.Float());
    const std::vector<float> native = CoreExpressions<L>(a, b, c, d);
    const std::vector<float> soft = CoreExpressions<S>(a, b, c, d);
    for (size_t k = 0; k < native.size(); ++k) {
      if (std::bit_cast<uint32_t>(native[k]) != std::bit_cast<uint32_t>(soft[k])) {
        ADD_FAILURE() << "expression " << k << " of " << a << ", " << b << ", " << c << ", " << d
                      << ": " << native[k] << " vs " << soft[k];
        if (++failures == 5) return;
      }
    }
  }
}

}  // namespace
}  // namespace orbeline
#endif
