// The soft extended type on any machine: a fixed stream of operations on
// edge and random operands, folded into a digest of the result bits and
// flags, must give the digest of the x87 unit recorded below. On x86-64 the
// unit computes the same stream, so the record is checked there too.
#include "arith/extended_soft.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace orbeline {
namespace {

using S = SoftExtended;

// The stream's operands, from a 64-bit counter-based generator: the same
// on every machine and compiler.
class Stream {
 public:
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Range(int low, int high) { return low + int(Next() % uint64_t(high - low + 1)); }

  // Each draw in a statement of its own: the order in which a call's
  // arguments are evaluated differs between compilers and machines.
  S Operand() {
    const uint16_t sign = Next() & 1 ? 0x8000 : 0;
    const int kind = Range(0, 9);
    switch (kind) {
      case 0: return Normal(sign, 1, 0x7FFE);
      case 1: return Normal(sign, 0x7F00, 0x7FFE);  // near overflow
      case 2: return Normal(sign, 1, 0x100);        // near underflow
      case 3: {  // denormal
        const uint64_t m = Next();
        return S::FromBits(sign, m >> Range(1, 63));
      }
      case 4: {  // a float of the scenes' magnitudes
        const uint32_t fraction = uint32_t(Next() >> 41);
        const uint32_t bits = fraction | uint32_t(Range(97, 157)) << 23 | uint32_t(sign) << 16;
        float f;
        std::memcpy(&f, &bits, 4);
        return S(f);
      }
      case 5: {  // a leading bit and up to two more: ties and long carries
        uint64_t m = S::topBit;
        for (int k = Range(0, 2); k > 0; --k) m |= 1ull << Range(0, 62);
        return S::FromBits(uint16_t(sign | (S::bias + Range(-70, 70))), m);
      }
      case 6: {
        const int64_t n = int64_t(Next());
        return S(n >> Range(0, 63));
      }
      case 7: {  // zero, infinity, NaN, the largest and smallest numbers
        const S special[] = {S::FromBits(sign, 0), S::FromBits(sign | 0x7FFF, S::topBit),
                             S::FromBits(0xFFFF, 0xC000000000000000ull), S::FromBits(sign | 0x7FFE, ~0ull),
                             S::FromBits(sign | 1, S::topBit), S::FromBits(sign, 1)};
        return special[Range(0, 5)];
      }
      default: return Normal(sign, S::bias - 70, S::bias + 70);
    }
  }
  S Normal(uint16_t sign, int lowExponent, int highExponent) {
    const int e = Range(lowExponent, highExponent);
    return S::FromBits(uint16_t(sign | e), Next() | S::topBit);
  }
  // A neighbour of v: a few units away, or a power of two apart.
  S Near(S v) {
    const uint64_t m = v.Significand() + uint64_t(int64_t(Range(-3, 3)));
    const int e = (v.SignExponent() & 0x7FFF) + Range(-2, 2);
    if (!(m >> 63) || e < 1 || e >= S::maxExponent) return v;
    return S::FromBits(uint16_t((Next() & 0x8000) | e), m);
  }

 private:
  uint64_t state_ = 0;
};

// FNV-1a over the words; any NaN counts as one value (the payloads are
// not part of what the program relies on).
struct Digest {
  uint64_t value = 0xCBF29CE484222325ull;
  void Add(uint64_t word) {
    for (int i = 0; i < 8; ++i) value = (value ^ ((word >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
  }
  void Add(uint16_t signExponent, uint64_t significand) {
    const bool nan = (signExponent & 0x7FFF) == 0x7FFF && significand != S::topBit;
    Add(nan ? 0x7FFFull : signExponent);
    Add(nan ? 0ull : significand);
  }
};

// The operations of the stream, on a type T with the soft type's
// operators: results and flags go into the digest.
constexpr int streamLength = 60000;

template <class T, class Ops>
uint64_t RunStream(const Ops& ops) {
  Stream stream;
  Digest digest;
  for (int i = 0; i < streamLength; ++i) {
    const S sa = stream.Operand();
    const S sb = stream.Range(0, 3) == 0 ? stream.Near(sa) : stream.Operand();
    const T a = ops.From(sa), b = ops.From(sb);
    ops.ClearFlags();
    T results[7];
    ops.Compute(a, b, results);
    for (const T& r : results) ops.AddTo(digest, r);
    digest.Add(ops.Flags());
    ops.ClearFlags();
    const float f = float(a);
    const double d = double(a);
    uint32_t fb;
    uint64_t db;
    std::memcpy(&fb, &f, 4);
    std::memcpy(&db, &d, 8);
    digest.Add(f != f ? 0x7FC00000u : fb);
    digest.Add(d != d ? 0x7FF8000000000000ull : db);
    digest.Add(ops.Flags());
    digest.Add(uint64_t((a < b) | (a <= b) << 1 | (a == b) << 2 | (a != b) << 3 | (a > b) << 4 | (a >= b) << 5));
    // Integers only where C++ defines the conversion.
    const T whole = ops.Floor(a);
    if (whole > T(-2147483649.0) && whole < T(2147483648.0)) digest.Add(uint64_t(int64_t(int32_t(a))));
  }
  return digest.value;
}

struct SoftOps {
  S From(S v) const { return v; }
  void ClearFlags() const { softFlags = 0; }
  uint64_t Flags() const { return softFlags & (softOverflow | softDivisionByZero); }
  void Compute(S a, S b, S (&out)[7]) const {
    out[0] = a + b, out[1] = a - b, out[2] = a * b, out[3] = a / b;
    out[4] = a.Sqrt(), out[5] = a.Nearest(), out[6] = a.Floor();
  }
  S Floor(S v) const { return v.Floor(); }
  void AddTo(Digest& digest, S v) const { digest.Add(v.SignExponent(), v.Significand()); }
};

// The digest the x87 unit gives (and the soft type must give).
constexpr uint64_t x87Digest = 0xda257df82eb917a7ull;

TEST(ExtendedDigest, SoftTypeGivesTheX87UnitsResults) {
  EXPECT_EQ(RunStream<S>(SoftOps{}), x87Digest);
}

#if defined(__x86_64__) && __LDBL_MANT_DIG__ == 64
struct X87Ops {
  using L = long double;
  L From(S v) const { return L(v); }
  void ClearFlags() const { std::feclearexcept(FE_ALL_EXCEPT); }
  uint64_t Flags() const {
    const int raised = std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO);
    return (raised & FE_OVERFLOW ? softOverflow : 0) | (raised & FE_DIVBYZERO ? softDivisionByZero : 0);
  }
  // Through volatile, so that the operations stay between the flag reads.
  void Compute(L a, L b, L (&out)[7]) const {
    volatile L va = a, vb = b;
    out[0] = va + vb, out[1] = va - vb, out[2] = va * vb, out[3] = va / vb;
    out[4] = sqrtl(va), out[5] = rintl(va), out[6] = floorl(va);
  }
  L Floor(L v) const { return floorl(v); }
  void AddTo(Digest& digest, L v) const {
    const S s(v);
    digest.Add(s.SignExponent(), s.Significand());
  }
};

TEST(ExtendedDigest, RecordIsTheX87UnitsDigest) {
  EXPECT_EQ(RunStream<long double>(X87Ops{}), x87Digest);
}
#endif

}  // namespace
}  // namespace orbeline
