// The general paths of the x87 fields: every operand and result, zeros,
// denormals, infinities and NaNs included.
#include "arith/soft_fields.h"

#include <utility>

namespace orbeline {
namespace soft_detail {

template <class Bits, int fractionBits, int exponentBits>
Fields Fields::FromBinary(Bits bits) {
  Fields x;
  constexpr int totalBits = 1 + fractionBits + exponentBits;
  constexpr int ownBias = (1 << (exponentBits - 1)) - 1, ownMax = (1 << exponentBits) - 1;
  const bool negative = bits >> (totalBits - 1);
  const int e = int(bits >> fractionBits) & ownMax;
  const uint64_t fraction = uint64_t(bits) & ((uint64_t(1) << fractionBits) - 1);
  if (e == ownMax) {  // infinity or NaN (a NaN is made quiet, its payload kept)
    x.m_ = topBit | fraction << (63 - fractionBits) | (fraction ? 0x4000000000000000ull : 0);
    x.se_ = SignBit(negative) | maxExponent;
  } else if (e == 0) {
    if (fraction == 0) {
      x.m_ = 0;
      x.se_ = SignBit(negative);
      return x;
    }
    const int shift = std::countl_zero(fraction);
    x.m_ = fraction << shift;
    // fraction * 2^(1 - ownBias - fractionBits)
    x.se_ = uint16_t(SignBit(negative) | (bias + 63 - shift + 1 - ownBias - fractionBits));
  } else {
    x.m_ = (topBit | fraction << (63 - fractionBits));
    x.se_ = uint16_t(SignBit(negative) | (e - ownBias + bias));
  }
  return x;
}

template <class Bits, int fractionBits, int exponentBits>
Bits Fields::ToBinary() const {
  constexpr int totalBits = 1 + fractionBits + exponentBits;
  constexpr int ownBias = (1 << (exponentBits - 1)) - 1, ownMax = (1 << exponentBits) - 1;
  constexpr int dropped = 63 - fractionBits;  // significand bits below the target's
  const Bits sign = Bits(Negative()) << (totalBits - 1);
  if (Exponent() == maxExponent) {
    if (m_ == topBit) return sign | Bits(ownMax) << fractionBits;
    // NaN: quiet, the top of the payload kept
    const Bits payload = Bits((m_ & ~topBit) >> dropped) | (Bits(1) << (fractionBits - 1));
    return sign | Bits(ownMax) << fractionBits | payload;
  }
  if (IsZero()) return sign;
  uint64_t m;
  int32_t x;
  Unpack(m, x);
  // The target's biased exponent for this leading bit, and how many bits go.
  const int32_t e = x - bias + ownBias;
  if (e >= ownMax) {
    softFlags |= softOverflow;
    return sign | Bits(ownMax) << fractionBits;
  }
  int32_t shift = dropped;
  if (e <= 0) shift += 1 - e;  // a denormal of the target keeps fewer bits
  uint64_t kept, rest;
  bool half, above;
  if (shift >= 64) {
    kept = 0;
    half = shift == 64 && m == topBit;
    above = shift == 64 && m > topBit;
  } else {
    kept = m >> shift;
    rest = m & ((uint64_t(1) << shift) - 1);
    const uint64_t halfway = uint64_t(1) << (shift - 1);
    half = rest == halfway;
    above = rest > halfway;
  }
  if (above || (half && (kept & 1))) ++kept;
  // With the leading bit in kept, (e - 1) << fractionBits + kept carries
  // into the exponent by itself; a denormal has exponent field 0.
  const uint64_t magnitude = (e <= 0 ? 0 : uint64_t(e - 1) << fractionBits) + kept;
  if (magnitude >= uint64_t(ownMax) << fractionBits) {
    softFlags |= softOverflow;
    return sign | Bits(ownMax) << fractionBits;
  }
  return sign | Bits(magnitude);
}

Fields Fields::FromFloatGeneral(uint32_t bits) { return FromBinary<uint32_t, 23, 8>(bits); }

Fields Fields::FromDoubleGeneral(uint64_t bits) { return FromBinary<uint64_t, 52, 11>(bits); }

float Fields::ToFloatGeneral(uint64_t m, uint32_t signExponent) {
  return __builtin_bit_cast(float, (FromBits(uint16_t(signExponent), m).ToBinary<uint32_t, 23, 8>()));
}

double Fields::ToDoubleGeneral(uint64_t m, uint32_t signExponent) {
  return __builtin_bit_cast(double, (FromBits(uint16_t(signExponent), m).ToBinary<uint64_t, 52, 11>()));
}

Fields Fields::Round(bool negative, int32_t exponent, uint64_t high, uint64_t low) {
  if (exponent <= 0) {
    // Below the normal range the significand keeps 1 - exponent bits fewer.
    const int32_t shift = 1 - exponent;
    if (shift >= 128) {
      low = (high | low) != 0;
      high = 0;
    } else if (shift >= 64) {
      const bool sticky = low != 0 || (shift > 64 && (high << (128 - shift)) != 0);
      low = (shift == 64 ? high : high >> (shift - 64)) | sticky;
      high = 0;
    } else {
      const bool sticky = (low << (64 - shift)) != 0;
      low = (low >> shift) | (high << (64 - shift)) | sticky;
      high >>= shift;
    }
    exponent = 0;
  }
  if (low > topBit || (low == topBit && (high & 1))) {
    if (++high == 0) {
      high = topBit;
      ++exponent;
    } else if (exponent == 0 && high == topBit) {
      exponent = 1;  // a denormal rounded up to the smallest normal number
    }
  }
  if (exponent >= maxExponent) {
    softFlags |= softOverflow;
    return Infinity(negative);
  }
  return FromBits(uint16_t(SignBit(negative) | exponent), high);
}

Fields Fields::PropagateNaN(Fields a, Fields b) {
  const bool aNaN = a.IsNaN(), bNaN = b.IsNaN();
  const bool aSignals = aNaN && !(a.m_ & quietBit), bSignals = bNaN && !(b.m_ & quietBit);
  if (aSignals || bSignals) softFlags |= softInvalid;
  a = Quiet(a);
  b = Quiet(b);
  if (!bNaN) return a;
  if (!aNaN) return b;
  if (aSignals != bSignals) return aSignals ? b : a;
  if (a.m_ != b.m_) return a.m_ > b.m_ ? a : b;
  return a.se_ < b.se_ ? a : b;
}

Fields Fields::AddGeneral(uint64_t ma, uint32_t sea, uint64_t mb, uint32_t seb, uint32_t negateB) {
  const Fields a = FromBits(uint16_t(sea), ma);
  Fields b = FromBits(uint16_t(seb), mb);
  if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
  b.se_ ^= uint16_t(negateB);
  if (a.Exponent() == maxExponent || b.Exponent() == maxExponent) {
    if (a.IsInf() && b.IsInf() && a.Negative() != b.Negative()) {
      softFlags |= softInvalid;
      return DefaultNaN();
    }
    return a.IsInf() ? a : b;
  }
  if (b.IsZero()) {
    // x + 0 is x; +0 + -0 is +0, -0 + -0 is -0.
    if (a.IsZero()) return Zero(a.Negative() && b.Negative());
    return a;
  }
  if (a.IsZero()) return b;
  return AddFinite(a, b);
}

namespace {

// The significand m shifted d places right into two words, high and low,
// the bits shifted out of low ORed into its last bit.
void Align(uint64_t m, int32_t d, uint64_t& high, uint64_t& low) {
  if (d == 0) {
    high = m, low = 0;
  } else if (d < 64) {
    high = m >> d, low = m << (64 - d);
  } else if (d < 128) {
    high = 0;
    low = (d == 64 ? m : m >> (d - 64)) | (d > 64 && (m << (128 - d)) != 0);
  } else {
    high = 0, low = 1;
  }
}

}  // namespace

Fields Fields::AddFinite(Fields a, Fields b) {
  uint64_t ma, mb;
  int32_t xa, xb;
  a.Unpack(ma, xa);
  b.Unpack(mb, xb);
  bool negative = a.Negative();
  if (xa < xb || (xa == xb && ma < mb)) {
    std::swap(ma, mb);
    std::swap(xa, xb);
    negative = b.Negative();
  }
  uint64_t bh, bl;
  Align(mb, xa - xb, bh, bl);
  uint64_t high, low;
  int32_t e = xa;
  if (a.Negative() == b.Negative()) {
    low = bl;
    high = ma + bh;
    if (high < ma) {  // carry: one bit to the right
      low = (low >> 1) | (high << 63) | (low & 1);
      high = (high >> 1) | topBit;
      ++e;
    }
  } else {
    low = 0 - bl;
    high = ma - bh - (bl != 0);
    if (high == 0 && low == 0) return Zero(false);
    if (high == 0) {
      high = low, low = 0;
      e -= 64;
    }
    const int shift = std::countl_zero(high);
    if (shift) {
      high = (high << shift) | (low >> (64 - shift));
      low <<= shift;
      e -= shift;
    }
  }
  return Round(negative, e, high, low);
}

Fields Fields::MultiplyGeneral(uint64_t ma_, uint32_t sea, uint64_t mb_, uint32_t seb) {
  const Fields a = FromBits(uint16_t(sea), ma_), b = FromBits(uint16_t(seb), mb_);
  using S = Fields;
  const bool negative = a.Negative() != b.Negative();
  if (a.Exponent() == S::maxExponent || b.Exponent() == S::maxExponent) {
    if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
    if (a.IsZero() || b.IsZero()) {
      softFlags |= softInvalid;
      return S::DefaultNaN();
    }
    return S::Infinity(negative);
  }
  if (a.IsZero() || b.IsZero()) return S::Zero(negative);
  uint64_t ma, mb, high, low;
  int32_t xa, xb;
  a.Unpack(ma, xa);
  b.Unpack(mb, xb);
  soft_detail::MultiplyWide(ma, mb, high, low);
  int32_t e = xa + xb - S::bias + 1;
  if (!(high >> 63)) {
    high = (high << 1) | (low >> 63);
    low <<= 1;
    --e;
  }
  return S::Round(negative, e, high, low);
}

Fields Fields::DivideGeneral(uint64_t ma_, uint32_t sea, uint64_t mb_, uint32_t seb) {
  const Fields a = FromBits(uint16_t(sea), ma_), b = FromBits(uint16_t(seb), mb_);
  using S = Fields;
  const bool negative = a.Negative() != b.Negative();
  if (a.Exponent() == S::maxExponent || b.Exponent() == S::maxExponent) {
    if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
    if (a.IsInf() && b.IsInf()) {
      softFlags |= softInvalid;
      return S::DefaultNaN();
    }
    return a.IsInf() ? S::Infinity(negative) : S::Zero(negative);
  }
  if (b.IsZero()) {
    if (a.IsZero()) {
      softFlags |= softInvalid;
      return S::DefaultNaN();
    }
    softFlags |= softDivisionByZero;
    return S::Infinity(negative);
  }
  if (a.IsZero()) return S::Zero(negative);
  uint64_t ma, mb, r;
  int32_t xa, xb;
  a.Unpack(ma, xa);
  b.Unpack(mb, xb);
  uint64_t high;
  int32_t e;
  if (ma >= mb) {
    high = soft_detail::DivideWide(ma >> 1, ma << 63, mb, r);
    e = xa - xb + S::bias;
  } else {
    high = soft_detail::DivideWide(ma, 0, mb, r);
    e = xa - xb + S::bias - 1;
  }
  uint64_t r2;
  uint64_t low = soft_detail::DivideWide(r, 0, mb, r2);
  low |= r2 != 0;
  return S::Round(negative, e, high, low);
}

namespace {

// The root of n = nh 2^64 + nl, some n in [2^126, 2^128): its whole part Q,
// and in low the bits below it as Round takes them (0 for an exact root,
// 1 below a half, above a half 2^63 + 1; a half it never is).
uint64_t RootOfWide(uint64_t nh, uint64_t nl, uint64_t& low) {
  // The root R of n lies in [2^63, 2^64); Q = floor(R) is the significand
  // before rounding. The double estimate (from nh's top 63 bits; nl adds
  // less than 2^-64 n) is within 2^-52 R of R, and q0, its even integer
  // below, within 2^12 + 2: d = R - q0 has |d| < 2^13 and |n - q0^2| <
  // 2^78. Newton's step (n - q0^2) / (2 q0) = d + d^2 / (2 q0) exceeds d by
  // less than 2^-37; computed in double from the numerator's top 62 bits
  // (off by less than 2^26) and the estimate for q0 (off by less than 3),
  // with relative roundings of 2^-53, it is off by less than 2^-35 more.
  // So q0 plus the step rounded to the nearest integer is within
  // 1/2 + 2^-34 of R: Q or Q + 1, and the sign of n - q^2 tells which.
  // (Only conversions between double and int64: WebAssembly's unsigned
  // ones take many instructions.)
  const double estimate = __builtin_sqrt(double(int64_t(nh >> 1)) * 2) * 0x1p32;
  const uint64_t q0 = estimate >= 0x1p64 ? ~0ull : uint64_t(int64_t(estimate * 0.5)) << 1;
  uint64_t h, l;
  MultiplyWide(q0, q0, h, l);
  // n - q0^2 in two's complement over two words, and its top 62 bits.
  const uint64_t dl = nl - l, dh = nh - h - (nl < l);
  const double step = double(int64_t(dh << 48 | dl >> 16)) * 0x1p16 / (2 * estimate);
  const int64_t up = int64_t(step >= 0 ? step + 0.5 : step - 0.5);
  uint64_t q = q0 + uint64_t(up);
  if (up > 0 && q < q0) q = ~0ull;  // R < 2^64: Q is at most 2^64 - 1
  MultiplyWide(q, q, h, l);
  // The remainder n - q^2, which lies in [0, 2q] once q is Q.
  uint64_t rl = nl - l, rh = nh - h - (nl < l);
  if (int64_t(rh) < 0) {  // q was Q + 1: add 2q - 1 and step down
    const uint64_t twiceLow = (q << 1) - 1, twiceHigh = (q >> 63) - (q << 1 == 0);
    rl += twiceLow;
    rh += twiceHigh + (rl < twiceLow);
    --q;
  }
  // Above q the root is past q + 1/2 (q^2 + q + 1/4 is no integer).
  low = 0;
  if (rh != 0 || rl != 0) low = (rh != 0 || rl > q) ? Fields::topBit + 1 : 1;
  return q;
}

}  // namespace

Fields Fields::Sqrt() const {
  if (Exponent() == maxExponent) {
    if (IsNaN()) return Quiet(*this);
    if (!Negative()) return *this;
  }
  if (IsZero()) return *this;  // keeps the sign of -0
  if (Negative()) {
    softFlags |= softInvalid;
    return DefaultNaN();
  }
  uint64_t m;
  int32_t x;
  Unpack(m, x);
  // value = m * 2^(x - bias - 63) = n * 2^(2k) with n = m * 2^63 or m * 2^64,
  // whichever makes the power even; sqrt(n) has 64 bits.
  const int32_t power = x - bias - 63;
  uint64_t nh, nl;
  int32_t half;
  if (power & 1) {
    nh = m >> 1, nl = m << 63;
    half = (power - 63) / 2;
  } else {
    nh = m, nl = 0;
    half = (power - 64) / 2;
  }
  uint64_t low;
  const uint64_t q = RootOfWide(nh, nl, low);
  return RoundNormal(0, half + 63 + bias, q, low);
}

Fields Fields::FromQuadBits(uint64_t low, uint64_t high) {
  const bool negative = high >> 63;
  const int32_t x = int32_t(high >> 48) & 0x7FFF;
  const uint64_t fh = high & 0xFFFFFFFFFFFFull, fl = low;  // 48 + 64 fraction bits
  if (x == 0x7FFF) {
    if (fh == 0 && fl == 0) return Infinity(negative);
    return FromBits(SignBit(negative) | maxExponent,
                    topBit | 0x4000000000000000ull | fh << 15 | fl >> 49);
  }
  if (x == 0) {
    if (fh == 0 && fl == 0) return Zero(negative);
    // Quad denormals lie far below the extended range's end: they round to
    // a denormal or to zero there; normalised first.
    int32_t e = 1;
    uint64_t h = fh, l = fl;
    const int shift = h ? std::countl_zero(h) - 15 : 49 + std::countl_zero(l);
    if (shift >= 64) {
      h = l << (shift - 64), l = 0;
    } else if (shift > 0) {
      h = (h << shift) | (l >> (64 - shift)), l <<= shift;
    }
    e -= shift;
    return Round(negative, e, (h << 15) | (l >> 49) | topBit, l << 15);
  }
  // The same bias: 1.f with f of 112 bits, 63 of them kept.
  return Round(negative, x, topBit | fh << 15 | fl >> 49, fl << 15);
}

}  // namespace soft_detail
}  // namespace orbeline
