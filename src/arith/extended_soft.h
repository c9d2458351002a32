// The working precision in software, for machines whose long double is not
// the x87 extended format (WebAssembly has a 113-bit one): a 64-bit
// significand with an explicit leading bit, a 15-bit exponent, round to
// nearest even. +, -, *, /, square root and the conversions give the bits
// that an x87 unit in its default 64-bit precision mode gives, gradual
// underflow included. Overflow and division by zero are kept in sticky
// flags, as the unit keeps them.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace orbeline {

// Sticky flags of the soft arithmetic.
constexpr unsigned softOverflow = 1, softDivisionByZero = 2, softInvalid = 4;
inline thread_local unsigned softFlags = 0;

class SoftExtended {
 public:
  static constexpr int bias = 16383, maxExponent = 0x7FFF;
  static constexpr uint64_t topBit = 1ull << 63;

  constexpr SoftExtended() = default;
  SoftExtended(float v) { FromBinary<uint32_t, 23, 8>(__builtin_bit_cast(uint32_t, v)); }
  SoftExtended(double v) { FromBinary<uint64_t, 52, 11>(__builtin_bit_cast(uint64_t, v)); }
  SoftExtended(long double v);
  template <std::integral I>
  SoftExtended(I v) {
    if constexpr (std::is_signed_v<I>) {
      const bool negative = v < 0;
      FromMagnitude(negative ? 0 - uint64_t(v) : uint64_t(v), negative);
    } else {
      FromMagnitude(uint64_t(v), false);
    }
  }

  // The fields of the x87 format: sign and exponent, significand.
  static SoftExtended FromBits(uint16_t signExponent, uint64_t significand) {
    SoftExtended x;
    x.se_ = signExponent;
    x.m_ = significand;
    return x;
  }
  uint16_t SignExponent() const { return se_; }
  uint64_t Significand() const { return m_; }

  explicit operator float() const { return __builtin_bit_cast(float, (ToBinary<uint32_t, 23, 8>())); }
  explicit operator double() const { return __builtin_bit_cast(double, (ToBinary<uint64_t, 52, 11>())); }
  explicit operator long double() const;
  // Toward zero, as a C++ conversion; outside the range of a signed target
  // the x87 "indefinite" integer, its lowest value.
  template <std::integral I>
  explicit operator I() const {
    if constexpr (std::is_same_v<I, bool>) {
      return (m_ != 0) || IsNaN();
    } else if constexpr (std::is_signed_v<I> && sizeof(I) >= 2) {
      const int64_t t = Truncated();
      if (t < std::numeric_limits<I>::min() || t > std::numeric_limits<I>::max()) {
        return std::numeric_limits<I>::min();
      }
      return I(t);
    } else {
      return I(Truncated());
    }
  }

  bool IsNaN() const { return Exponent() == maxExponent && m_ != topBit; }
  bool IsInf() const { return Exponent() == maxExponent && m_ == topBit; }
  bool IsZero() const { return m_ == 0; }
  bool Negative() const { return se_ >> 15; }

  friend SoftExtended operator+(SoftExtended a, SoftExtended b) { return Add(a, b, false); }
  friend SoftExtended operator-(SoftExtended a, SoftExtended b) { return Add(a, b, true); }
  friend SoftExtended operator*(SoftExtended a, SoftExtended b);
  friend SoftExtended operator/(SoftExtended a, SoftExtended b);
  SoftExtended operator-() const { return FromBits(se_ ^ 0x8000, m_); }
  SoftExtended operator+() const { return *this; }
  SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
  SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
  SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
  SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }

  // -1, 0, 1 for below, equal, above; 2 when either is a NaN.
  static int Compare(SoftExtended a, SoftExtended b) {
    if (a.IsNaN() || b.IsNaN()) return 2;
    if (a.IsZero() && b.IsZero()) return 0;
    const bool na = a.Negative(), nb = b.Negative();
    if (na != nb) return na ? -1 : 1;
    const uint16_t ea = a.Exponent(), eb = b.Exponent();
    int magnitude = ea != eb ? (ea < eb ? -1 : 1) : a.m_ != b.m_ ? (a.m_ < b.m_ ? -1 : 1) : 0;
    return na ? -magnitude : magnitude;
  }
  friend bool operator==(SoftExtended a, SoftExtended b) { return Compare(a, b) == 0; }
  friend bool operator!=(SoftExtended a, SoftExtended b) { return Compare(a, b) != 0; }
  friend bool operator<(SoftExtended a, SoftExtended b) { return Compare(a, b) == -1; }
  friend bool operator>(SoftExtended a, SoftExtended b) { return Compare(a, b) == 1; }
  friend bool operator<=(SoftExtended a, SoftExtended b) {
    const int c = Compare(a, b);
    return c == -1 || c == 0;
  }
  friend bool operator>=(SoftExtended a, SoftExtended b) {
    const int c = Compare(a, b);
    return c == 1 || c == 0;
  }

  // Correctly rounded square root.
  SoftExtended Sqrt() const;
  // Nearest whole number, a tie to the even one; the largest whole number
  // not above; the arc tangent (in soft_extended.cpp).
  SoftExtended Nearest() const { return Whole(false); }
  SoftExtended Floor() const { return Whole(true); }
  SoftExtended Atan() const;

  // From and to the bits of an IEEE binary128 number (low word first):
  // exact one way, rounded to nearest even the other.
  static SoftExtended FromQuadBits(uint64_t low, uint64_t high);
  void ToQuadBits(uint64_t& low, uint64_t& high) const;

  // A finite nonzero value rounded to 64 bits: sign, the exponent field the
  // result has when `high` (leading bit set) is its significand, and the
  // bits below it in `low` (with any further nonzero bits ORed into its
  // last bit). Gives infinity and raises overflow above the range, a
  // denormal or zero below it.
  static SoftExtended Round(bool negative, int32_t exponent, uint64_t high, uint64_t low);

 private:
  uint16_t Exponent() const { return se_ & 0x7FFF; }
  static uint16_t SignBit(bool negative) { return negative ? 0x8000 : 0; }
  static SoftExtended Infinity(bool negative) { return FromBits(SignBit(negative) | maxExponent, topBit); }
  static SoftExtended Zero(bool negative) { return FromBits(SignBit(negative), 0); }
  static SoftExtended DefaultNaN() { return FromBits(0xFFFF, 0xC000000000000000ull); }
  static SoftExtended Quiet(SoftExtended nan) {
    return FromBits(nan.se_, nan.m_ | 0x4000000000000000ull);
  }

  // A finite nonzero value as a significand with its leading bit set and
  // an exponent that may lie below the normal range (denormals).
  void Unpack(uint64_t& m, int32_t& e) const {
    m = m_;
    e = Exponent();
    if (e == 0) {
      const int shift = std::countl_zero(m);
      m <<= shift;
      e = 1 - shift;
    }
  }

  void FromMagnitude(uint64_t magnitude, bool negative) {
    if (magnitude == 0) {
      se_ = SignBit(negative);
      m_ = 0;
      return;
    }
    const int shift = std::countl_zero(magnitude);
    m_ = magnitude << shift;
    se_ = uint16_t(SignBit(negative) | (bias + 63 - shift));
  }

  template <class Bits, int fractionBits, int exponentBits>
  void FromBinary(Bits bits) {
    constexpr int totalBits = 1 + fractionBits + exponentBits;
    constexpr int ownBias = (1 << (exponentBits - 1)) - 1, ownMax = (1 << exponentBits) - 1;
    const bool negative = bits >> (totalBits - 1);
    const int e = int(bits >> fractionBits) & ownMax;
    const uint64_t fraction = uint64_t(bits) & ((uint64_t(1) << fractionBits) - 1);
    if (e == ownMax) {  // infinity or NaN (a NaN is made quiet, its payload kept)
      m_ = topBit | fraction << (63 - fractionBits) | (fraction ? 0x4000000000000000ull : 0);
      se_ = SignBit(negative) | maxExponent;
    } else if (e == 0) {
      if (fraction == 0) {
        m_ = 0;
        se_ = SignBit(negative);
        return;
      }
      const int shift = std::countl_zero(fraction);
      m_ = fraction << shift;
      // fraction * 2^(1 - ownBias - fractionBits)
      se_ = uint16_t(SignBit(negative) | (bias + 63 - shift + 1 - ownBias - fractionBits));
    } else {
      m_ = (topBit | fraction << (63 - fractionBits));
      se_ = uint16_t(SignBit(negative) | (e - ownBias + bias));
    }
  }

  template <class Bits, int fractionBits, int exponentBits>
  Bits ToBinary() const;
  int64_t Truncated() const;
  SoftExtended Whole(bool floor) const;
  static SoftExtended Add(SoftExtended a, SoftExtended b, bool subtract);

  uint64_t m_ = 0;   // significand, leading bit explicit
  uint16_t se_ = 0;  // sign (bit 15) and biased exponent
};

namespace soft_detail {

// The 128-bit product of a and b.
inline void MultiplyWide(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
  const uint64_t a0 = uint32_t(a), a1 = a >> 32, b0 = uint32_t(b), b1 = b >> 32;
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const uint64_t middle = (p00 >> 32) + uint32_t(p01) + uint32_t(p10);
  low = (middle << 32) | uint32_t(p00);
  high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

// (u1 * 2^64 + u0) / v for a v with its top bit set and u1 < v: the
// quotient, and the remainder in r (long division in 32-bit digits).
inline uint64_t DivideWide(uint64_t u1, uint64_t u0, uint64_t v, uint64_t& r) {
  constexpr uint64_t base = 1ull << 32;
  const uint64_t vn1 = v >> 32, vn0 = uint32_t(v);
  const uint64_t un1 = u0 >> 32, un0 = uint32_t(u0);
  uint64_t q1 = u1 / vn1, rhat = u1 - q1 * vn1;
  while (q1 >= base || q1 * vn0 > (rhat << 32) + un1) {
    --q1;
    rhat += vn1;
    if (rhat >= base) break;
  }
  const uint64_t un21 = (u1 << 32) + un1 - q1 * v;
  uint64_t q0 = un21 / vn1;
  rhat = un21 - q0 * vn1;
  while (q0 >= base || q0 * vn0 > (rhat << 32) + un0) {
    --q0;
    rhat += vn1;
    if (rhat >= base) break;
  }
  r = (un21 << 32) + un0 - q0 * v;
  return (q1 << 32) + q0;
}

}  // namespace soft_detail

inline SoftExtended SoftExtended::Round(bool negative, int32_t exponent, uint64_t high, uint64_t low) {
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

inline SoftExtended SoftExtended::Add(SoftExtended a, SoftExtended b, bool subtract) {
  if (subtract) b.se_ ^= 0x8000;
  const uint16_t ea = a.Exponent(), eb = b.Exponent();
  if (ea == maxExponent || eb == maxExponent) {
    if (a.IsNaN()) return Quiet(a);
    if (b.IsNaN()) return Quiet(b);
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
  // b's significand aligned with a's, in two words, the lost bits sticky.
  const int32_t d = xa - xb;
  uint64_t bh, bl;
  if (d == 0) {
    bh = mb, bl = 0;
  } else if (d < 64) {
    bh = mb >> d, bl = mb << (64 - d);
  } else if (d < 128) {
    bh = 0;
    bl = (d == 64 ? mb : mb >> (d - 64)) | (d > 64 && (mb << (128 - d)) != 0);
  } else {
    bh = 0, bl = 1;
  }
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

inline SoftExtended operator*(SoftExtended a, SoftExtended b) {
  using S = SoftExtended;
  const bool negative = a.Negative() != b.Negative();
  if (a.Exponent() == S::maxExponent || b.Exponent() == S::maxExponent) {
    if (a.IsNaN()) return S::Quiet(a);
    if (b.IsNaN()) return S::Quiet(b);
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

inline SoftExtended operator/(SoftExtended a, SoftExtended b) {
  using S = SoftExtended;
  const bool negative = a.Negative() != b.Negative();
  if (a.Exponent() == S::maxExponent || b.Exponent() == S::maxExponent) {
    if (a.IsNaN()) return S::Quiet(a);
    if (b.IsNaN()) return S::Quiet(b);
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

inline SoftExtended SoftExtended::Sqrt() const {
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
  // An estimate from double precision, within a few thousand of the
  // integer root, then Newton's step and a final correction by one.
  double estimate = __builtin_sqrt(double(nh) * 0x1p64 + double(nl));
  uint64_t q = estimate >= 0x1p64 ? ~0ull : uint64_t(estimate);
  auto square = [](uint64_t v, uint64_t& h, uint64_t& l) { soft_detail::MultiplyWide(v, v, h, l); };
  auto above = [&](uint64_t v) {  // v * v > n
    uint64_t h, l;
    square(v, h, l);
    return h > nh || (h == nh && l > nl);
  };
  {
    uint64_t h, l;
    square(q, h, l);
    const bool low = h < nh || (h == nh && l <= nl);
    // |n - q^2| as a double, divided by 2q
    const uint64_t dh = low ? nh - h - (nl < l) : h - nh - (l < nl);
    const uint64_t dl = low ? nl - l : l - nl;
    const double step = (double(dh) * 0x1p64 + double(dl)) / (2.0 * double(q));
    const uint64_t s = uint64_t(step);
    q = low ? (q + s < q ? ~0ull : q + s) : q - s;
  }
  while (above(q)) --q;
  while (q != ~0ull && !above(q + 1)) ++q;
  // The remainder n - q^2 decides: above q means the root is past q + 1/2.
  uint64_t h, l;
  square(q, h, l);
  const uint64_t rh = nh - h - (nl < l), rl = nl - l;
  uint64_t low = 0;
  if (rh != 0 || rl != 0) low = (rh != 0 || rl > q) ? topBit + 1 : 1;
  return Round(false, half + 63 + bias, q, low);
}

template <class Bits, int fractionBits, int exponentBits>
Bits SoftExtended::ToBinary() const {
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

inline int64_t SoftExtended::Truncated() const {
  const int32_t x = Exponent();
  if (x == maxExponent) return std::numeric_limits<int64_t>::min();
  if (x < bias) return 0;  // |value| < 1
  const int32_t power = x - bias;
  if (power > 63) return std::numeric_limits<int64_t>::min();
  const uint64_t magnitude = m_ >> (63 - power);
  if (Negative()) {
    return magnitude > (uint64_t(1) << 63) ? std::numeric_limits<int64_t>::min()
                                           : int64_t(0 - magnitude);
  }
  return magnitude >= (uint64_t(1) << 63) ? std::numeric_limits<int64_t>::min() : int64_t(magnitude);
}

inline SoftExtended SoftExtended::Whole(bool floor) const {
  const int32_t x = Exponent();
  if (x == maxExponent) return IsNaN() ? Quiet(*this) : *this;
  if (IsZero() || x >= bias + 63) return *this;  // already whole
  const bool negative = Negative();
  if (x < bias - 1) {  // |value| < 1/2
    if (floor && negative) return SoftExtended(-1);
    return Zero(negative);
  }
  // Bits below the unit: 63 - (x - bias) of them (64 for 1/2 <= |v| < 1).
  const int32_t fractionBits = 63 - (x - bias);
  uint64_t whole, rest, halfway;
  if (fractionBits == 64) {
    whole = 0, rest = m_, halfway = topBit;
  } else {
    whole = m_ >> fractionBits;
    rest = m_ & ((uint64_t(1) << fractionBits) - 1);
    halfway = uint64_t(1) << (fractionBits - 1);
  }
  if (floor) {
    if (negative && rest != 0) ++whole;
  } else if (rest > halfway || (rest == halfway && (whole & 1))) {
    ++whole;
  }
  SoftExtended result(whole);
  result.se_ |= SignBit(negative);  // a whole number of 0 keeps the sign
  return result;
}

inline SoftExtended SoftExtended::FromQuadBits(uint64_t low, uint64_t high) {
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

inline void SoftExtended::ToQuadBits(uint64_t& low, uint64_t& high) const {
  // The same bias and exponent field; an extended denormal (field 0) is a
  // quad denormal with the same bits.
  const uint64_t sign = uint64_t(Negative()) << 63;
  high = sign | uint64_t(Exponent()) << 48 | (m_ & ~topBit) >> 15;
  low = m_ << 49;
}

// The working-precision functions by the names the core calls them.
inline SoftExtended Sqrt(SoftExtended v) { return v.Sqrt(); }
inline SoftExtended Atan(SoftExtended v) { return v.Atan(); }
inline SoftExtended Nearest(SoftExtended v) { return v.Nearest(); }
inline SoftExtended FloorX(SoftExtended v) { return v.Floor(); }

inline SoftExtended::SoftExtended(long double v) {
  if constexpr (std::numeric_limits<long double>::digits == 64) {
    std::memcpy(&m_, &v, 8);
    std::memcpy(&se_, reinterpret_cast<const char*>(&v) + 8, 2);
  } else if constexpr (std::numeric_limits<long double>::digits == 113) {
    uint64_t words[2];
    std::memcpy(words, &v, 16);
    *this = FromQuadBits(words[0], words[1]);
  } else {
    *this = SoftExtended(double(v));
  }
}

inline SoftExtended::operator long double() const {
  if constexpr (std::numeric_limits<long double>::digits == 64) {
    long double v = 0;
    std::memcpy(&v, &m_, 8);
    std::memcpy(reinterpret_cast<char*>(&v) + 8, &se_, 2);
    return v;
  } else if constexpr (std::numeric_limits<long double>::digits == 113) {
    uint64_t words[2];
    ToQuadBits(words[0], words[1]);
    long double v;
    std::memcpy(&v, words, 16);
    return v;
  } else {
    return double(*this);
  }
}

}  // namespace orbeline
