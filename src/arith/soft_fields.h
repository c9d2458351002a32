// A value of the x87 extended format by its fields (sign, 15-bit exponent,
// 64-bit significand with an explicit leading bit), with +, -, *, /, the
// square root and the conversions rounded to nearest even as an x87 unit in
// its default 64-bit precision mode rounds them, gradual underflow and NaNs
// (sign, payload, quieting) included. Each operation has a short path,
// inlined where it is used, for finite normal operands and a normal result,
// on the 64-bit significands with branches only where the bits decide
// (carry, cancellation); zeros, denormals, infinities, NaNs and results at
// the ends of the range take the general path in soft_fields.cpp. Overflow
// and division by zero are kept in sticky flags, as the unit keeps them.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "arith/soft_inline.h"
#include "arith/wide_integer.h"

namespace orbeline {

// Sticky flags of the soft arithmetic.
constexpr unsigned softOverflow = 1, softDivisionByZero = 2, softInvalid = 4;
inline thread_local unsigned softFlags = 0;

namespace soft_detail {

// A value by its x87 fields, with the arithmetic on them.
class Fields {
 public:
  static constexpr int bias = 16383, maxExponent = 0x7FFF;
  static constexpr uint64_t topBit = 1ull << 63;

  constexpr Fields() = default;
  ORBELINE_SOFT_INLINE Fields(float v) {
    const uint32_t bits = __builtin_bit_cast(uint32_t, v), e = bits >> 23 & 0xFF;
    if (ORBELINE_SOFT_LIKELY(e - 1 < 0xFE)) {  // normal: the fraction below the leading bit
      m_ = topBit | uint64_t(bits) << 40;
      se_ = uint16_t((bits >> 16 & 0x8000) | (e + bias - 127));
    } else if (bits << 1 == 0) {  // +0 or -0
      m_ = 0;
      se_ = uint16_t(bits >> 16);
    } else {
      *this = FromFloatGeneral(bits);
    }
  }
  ORBELINE_SOFT_INLINE Fields(double v) {
    const uint64_t bits = __builtin_bit_cast(uint64_t, v);
    const uint32_t e = uint32_t(bits >> 52) & 0x7FF;
    if (ORBELINE_SOFT_LIKELY(e - 1 < 0x7FE)) {
      m_ = topBit | bits << 11;
      se_ = uint16_t((bits >> 48 & 0x8000) | (e + bias - 1023));
    } else {
      *this = FromDoubleGeneral(bits);
    }
  }
  Fields(long double v);
  template <std::integral I>
  Fields(I v) {
    if constexpr (std::is_signed_v<I>) {
      const bool negative = v < 0;
      FromMagnitude(negative ? 0 - uint64_t(v) : uint64_t(v), negative);
    } else {
      FromMagnitude(uint64_t(v), false);
    }
  }

  // The fields of the x87 format: sign and exponent, significand.
  static Fields FromBits(uint16_t signExponent, uint64_t significand) {
    Fields x;
    x.se_ = signExponent;
    x.m_ = significand;
    return x;
  }
  uint16_t SignExponent() const { return se_; }
  uint64_t Significand() const { return m_; }

  ORBELINE_SOFT_INLINE explicit operator float() const {
    uint32_t bits;
    if (ORBELINE_SOFT_LIKELY((RoundedNormal<uint32_t, 24, 127, 8>(bits)))) return __builtin_bit_cast(float, bits);
    return ToFloatGeneral(m_, se_);
  }
  ORBELINE_SOFT_INLINE explicit operator double() const {
    uint64_t bits;
    if (ORBELINE_SOFT_LIKELY((RoundedNormal<uint64_t, 53, 1023, 11>(bits)))) return __builtin_bit_cast(double, bits);
    return ToDoubleGeneral(m_, se_);
  }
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

  ORBELINE_SOFT_INLINE friend Fields operator+(Fields a, Fields b) { return Add(a, b, 0); }
  // a + (-b), but for a NaN b, which keeps its sign as the unit's FSUB does.
  ORBELINE_SOFT_INLINE friend Fields operator-(Fields a, Fields b) { return Add(a, b, 0x8000); }
  ORBELINE_SOFT_INLINE friend Fields operator*(Fields a, Fields b) { return Multiply(a, b); }
  ORBELINE_SOFT_INLINE friend Fields operator/(Fields a, Fields b) { return Divide(a, b); }
  Fields operator-() const { return FromBits(se_ ^ 0x8000, m_); }
  Fields operator+() const { return *this; }
  Fields& operator+=(Fields b) { return *this = *this + b; }
  Fields& operator-=(Fields b) { return *this = *this - b; }
  Fields& operator*=(Fields b) { return *this = *this * b; }
  Fields& operator/=(Fields b) { return *this = *this / b; }

  // -1, 0, 1 for below, equal, above; 2 when either is a NaN.
  static int Compare(Fields a, Fields b) {
    if (a.IsNaN() || b.IsNaN()) return 2;
    if (a.IsZero() && b.IsZero()) return 0;
    const bool na = a.Negative(), nb = b.Negative();
    if (na != nb) return na ? -1 : 1;
    const uint16_t ea = a.Exponent(), eb = b.Exponent();
    int magnitude = ea != eb ? (ea < eb ? -1 : 1) : a.m_ != b.m_ ? (a.m_ < b.m_ ? -1 : 1) : 0;
    return na ? -magnitude : magnitude;
  }
  friend bool operator==(Fields a, Fields b) { return Compare(a, b) == 0; }
  friend bool operator!=(Fields a, Fields b) { return Compare(a, b) != 0; }
  friend bool operator<(Fields a, Fields b) { return Compare(a, b) == -1; }
  friend bool operator>(Fields a, Fields b) { return Compare(a, b) == 1; }
  friend bool operator<=(Fields a, Fields b) {
    const int c = Compare(a, b);
    return c == -1 || c == 0;
  }
  friend bool operator>=(Fields a, Fields b) {
    const int c = Compare(a, b);
    return c == 1 || c == 0;
  }

  // Correctly rounded square root.
  Fields Sqrt() const;
  // Nearest whole number, a tie to the even one; the largest whole number
  // not above; the arc tangent (in extended_soft.cpp).
  Fields Nearest() const { return Whole(false); }
  Fields Floor() const { return Whole(true); }
  Fields Atan() const;

  // From and to the bits of an IEEE binary128 number (low word first):
  // exact one way, rounded to nearest even the other.
  static Fields FromQuadBits(uint64_t low, uint64_t high);
  void ToQuadBits(uint64_t& low, uint64_t& high) const;

  // a b for normal a and b whose product has an exponent field within
  // 1..0x7FFD before rounding (which may carry it one up): no test of the
  // operands or the range.
  ORBELINE_SOFT_INLINE static Fields MultiplyInRange(Fields a, Fields b);

  // A finite nonzero value rounded to 64 bits: sign, the exponent field the
  // result has when `high` (leading bit set) is its significand, and the
  // bits below it in `low` (with any further nonzero bits ORed into its
  // last bit). Gives infinity and raises overflow above the range, a
  // denormal or zero below it.
  static Fields Round(bool negative, int32_t exponent, uint64_t high, uint64_t low);

 private:
  uint16_t Exponent() const { return se_ & 0x7FFF; }
  static uint16_t SignBit(bool negative) { return negative ? 0x8000 : 0; }
  static Fields Infinity(bool negative) { return FromBits(SignBit(negative) | maxExponent, topBit); }
  static Fields Zero(bool negative) { return FromBits(SignBit(negative), 0); }
  static constexpr uint64_t quietBit = 1ull << 62;
  // The unit's "indefinite": the NaN of an invalid operation on numbers.
  static Fields DefaultNaN() { return FromBits(0xFFFF, topBit | quietBit); }
  static Fields Quiet(Fields nan) { return FromBits(nan.se_, nan.m_ | quietBit); }
  // The result of an operation with a NaN operand, as the unit gives it:
  // the NaN quieted, sign and payload kept; of two NaNs the quiet one, or
  // where both are quiet or both signalling, the one with the larger
  // significand (the positive one for equal significands).
  static Fields PropagateNaN(Fields a, Fields b);
  // Finite, nonzero and not a denormal: exponent field 1..0x7FFE.
  static bool Normal(uint16_t signExponent) { return uint32_t(signExponent & 0x7FFF) - 1 < 0x7FFE; }

  // Round for a result that stays normal: exponent in 1..0x7FFD, so that
  // rounding up, which at most carries into the exponent, cannot overflow.
  ORBELINE_SOFT_INLINE static Fields RoundNormal(uint16_t sign, int32_t exponent, uint64_t high,
                                                      uint64_t low) {
    // Up when low is above half a unit, or exactly half and high is odd.
    high += (low >> 63) & (uint64_t((low << 1) != 0) | high);
    // All ones rounded up: the significand wraps to 0 and becomes 1.0 of
    // the next binade.
    if (high == 0) return FromBits(uint16_t(sign | (exponent + 1)), topBit);
    return FromBits(uint16_t(sign | exponent), high);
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

  // a + b with b's sign flipped by negateB (0 or 0x8000).
  ORBELINE_SOFT_INLINE static Fields Add(Fields a, Fields b, uint16_t negateB);
  ORBELINE_SOFT_INLINE static Fields Multiply(Fields a, Fields b);
  ORBELINE_SOFT_INLINE static Fields Divide(Fields a, Fields b);

  // The general paths: every operand, every result. Operands come as
  // significand and sign-exponent, so that the short paths keep them in
  // registers (WebAssembly passes a class through memory).
  static Fields AddGeneral(uint64_t ma, uint32_t sea, uint64_t mb, uint32_t seb, uint32_t negateB);
  // The sum of two finite nonzero values, rounded.
  static Fields AddFinite(Fields a, Fields b);
  static Fields MultiplyGeneral(uint64_t ma, uint32_t sea, uint64_t mb, uint32_t seb);
  static Fields DivideGeneral(uint64_t ma, uint32_t sea, uint64_t mb, uint32_t seb);
  static Fields FromFloatGeneral(uint32_t bits);
  static Fields FromDoubleGeneral(uint64_t bits);
  // The bits of this value rounded to nearest, ties to even, in a binary
  // format of that precision, exponent bias and exponent width, where the
  // result is a normal number of it; false otherwise (zeros, subnormals,
  // overflow, infinities and NaNs go the general way).
  template <class Bits, int precision, int formatBias, int exponentBits>
  ORBELINE_SOFT_INLINE bool RoundedNormal(Bits& bits) const {
    constexpr int dropped = 64 - precision, fraction = precision - 1;
    constexpr uint32_t fieldEnd = (1u << exponentBits) - 1;  // the infinities' field
    // The format's exponent field; normal numbers have 1 .. fieldEnd - 1.
    const uint32_t e = uint32_t(se_ & 0x7FFF) - uint32_t(bias - formatBias);
    if (!(e - 1 < fieldEnd - 1)) return false;
    const uint64_t rest = m_ & ((1ull << dropped) - 1), half = 1ull << (dropped - 1);
    uint64_t kept = m_ >> dropped;
    kept += (rest > half) | ((rest == half) & kept);
    // The leading bit in kept carries into the exponent by itself, and a
    // carry out of the fraction lands there too.
    const uint64_t magnitude = (uint64_t(e - 1) << fraction) + kept;
    if (!(magnitude < uint64_t(fieldEnd) << fraction)) return false;
    bits = Bits(magnitude) | Bits(se_ & 0x8000) << (8 * sizeof(Bits) - 16);
    return true;
  }
  static float ToFloatGeneral(uint64_t m, uint32_t signExponent);
  static double ToDoubleGeneral(uint64_t m, uint32_t signExponent);
  template <class Bits, int fractionBits, int exponentBits>
  static Fields FromBinary(Bits bits);
  template <class Bits, int fractionBits, int exponentBits>
  Bits ToBinary() const;

  int64_t Truncated() const;
  Fields Whole(bool floor) const;

  uint64_t m_ = 0;   // significand, leading bit explicit
  uint16_t se_ = 0;  // sign (bit 15) and biased exponent
};

ORBELINE_SOFT_INLINE Fields Fields::Add(Fields a, Fields b, uint16_t negateB) {
  if (!ORBELINE_SOFT_LIKELY(Normal(a.se_) && Normal(b.se_))) return AddGeneral(a.m_, a.se_, b.m_, b.se_, negateB);
  b.se_ ^= negateB;
  // a the larger in magnitude: the result takes its sign.
  if ((a.se_ & 0x7FFF) < (b.se_ & 0x7FFF) || ((a.se_ & 0x7FFF) == (b.se_ & 0x7FFF) && a.m_ < b.m_)) {
    const Fields t = a;
    a = b;
    b = t;
  }
  const uint32_t d = uint32_t(a.se_ & 0x7FFF) - uint32_t(b.se_ & 0x7FFF);
  // b's significand aligned with a's in two words: exactly, or from 64
  // places on with the bits shifted out ORed into the last one.
  const uint64_t ma = a.m_, mb = b.m_;
  uint64_t bh, bl;
  if (ORBELINE_SOFT_LIKELY(d < 64)) {
    bh = mb >> d;
    bl = (mb << (63 - d)) << 1;
  } else {
    bh = 0;
    bl = d < 128 ? mb >> (d - 64) | uint64_t(((mb << (127 - d)) << 1) != 0) : 1;
  }
  int32_t e = a.se_ & 0x7FFF;
  uint64_t high, low;
  if (((a.se_ ^ b.se_) & 0x8000) == 0) {
    high = ma + bh;
    low = bl;
    if (high < ma) {  // carry: one bit to the right, the lost bit sticky
      low = (low >> 1) | (high << 63) | (low & 1);
      high = (high >> 1) | topBit;
      ++e;
    }
  } else {
    low = 0 - bl;
    high = ma - bh - (bl != 0);
    if (high == 0) {  // only for d <= 1: the result has at most 64 bits, exactly
      if (low == 0) return Zero(false);
      high = low;
      low = 0;
      e -= 64;
    }
    const int shift = std::countl_zero(high);
    high = (high << shift) | ((low >> 1) >> (63 - shift));
    low <<= shift;
    e -= shift;
  }
  if (ORBELINE_SOFT_LIKELY(uint32_t(e - 1) < 0x7FFD)) return RoundNormal(a.se_ & 0x8000, e, high, low);
  return Round(a.Negative(), e, high, low);
}

ORBELINE_SOFT_INLINE Fields Fields::Multiply(Fields a, Fields b) {
  // The exponent field of the product when the significands' product has
  // its top bit set; one less when not, and rounding may add one.
  const int32_t e = int32_t(a.se_ & 0x7FFF) + int32_t(b.se_ & 0x7FFF) - (bias - 1);
  if (ORBELINE_SOFT_LIKELY(Normal(a.se_) && Normal(b.se_) && uint32_t(e - 2) < 0x7FFC)) {
    if (((a.m_ | b.m_) & 0xFFFFFFFF) == 0) {
      // Two significands of 32 bits (floats, small integers): the product
      // has 64 bits at most and needs no rounding.
      const uint64_t p = (a.m_ >> 32) * (b.m_ >> 32);
      const uint32_t shift = uint32_t(~p >> 63);
      return FromBits(uint16_t(((a.se_ ^ b.se_) & 0x8000) | (e - int32_t(shift))), p << shift);
    }
    return MultiplyInRange(a, b);
  }
  return MultiplyGeneral(a.m_, a.se_, b.m_, b.se_);
}

ORBELINE_SOFT_INLINE Fields Fields::MultiplyInRange(Fields a, Fields b) {
  const int32_t e = int32_t(a.se_ & 0x7FFF) + int32_t(b.se_ & 0x7FFF) - (bias - 1);
  uint64_t high, low;
  soft_detail::MultiplyWide(a.m_, b.m_, high, low);
  // Both significands lie in [2^63, 2^64): the product in [2^126, 2^128).
  const uint32_t shift = uint32_t(~high >> 63);
  high = (high << shift) | (low >> 63 & shift);
  low <<= shift;
  return RoundNormal((a.se_ ^ b.se_) & 0x8000, e - int32_t(shift), high, low);
}

ORBELINE_SOFT_INLINE Fields Fields::Divide(Fields a, Fields b) {
  const int32_t e = int32_t(a.se_ & 0x7FFF) - int32_t(b.se_ & 0x7FFF) + bias;
  if (ORBELINE_SOFT_LIKELY(Normal(a.se_) && Normal(b.se_) && uint32_t(e - 2) < 0x7FFC)) {
    uint64_t q, r;
    int32_t exponent = e;
    // A quotient of 64 bits with its top bit set, and its remainder.
    if (a.m_ >= b.m_) {
      q = soft_detail::DivideWide(a.m_ >> 1, a.m_ << 63, b.m_, r);
    } else {
      q = soft_detail::DivideWide(a.m_, 0, b.m_, r);
      --exponent;
    }
    // The bits below q from the remainder r < b: half a unit when 2r = b,
    // more when 2r > b, a sticky bit when 0 < 2r < b.
    const uint64_t otherPart = b.m_ - r;
    const uint64_t low = r > otherPart ? topBit | 1 : r == otherPart ? topBit : uint64_t(r != 0);
    return RoundNormal((a.se_ ^ b.se_) & 0x8000, exponent, q, low);
  }
  return DivideGeneral(a.m_, a.se_, b.m_, b.se_);
}

inline int64_t Fields::Truncated() const {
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

inline Fields Fields::Whole(bool floor) const {
  const int32_t x = Exponent();
  if (x == maxExponent) return IsNaN() ? Quiet(*this) : *this;
  if (IsZero() || x >= bias + 63) return *this;  // already whole
  const bool negative = Negative();
  if (x < bias - 1) {  // |value| < 1/2
    if (floor && negative) return Fields(-1);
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
  Fields result(whole);
  result.se_ |= SignBit(negative);  // a whole number of 0 keeps the sign
  return result;
}

inline void Fields::ToQuadBits(uint64_t& low, uint64_t& high) const {
  // The same bias and exponent field; an extended denormal (field 0) is a
  // quad denormal with the same bits.
  const uint64_t sign = uint64_t(Negative()) << 63;
  high = sign | uint64_t(Exponent()) << 48 | (m_ & ~topBit) >> 15;
  low = m_ << 49;
}

inline Fields::Fields(long double v) {
  if constexpr (std::numeric_limits<long double>::digits == 64) {
    std::memcpy(&m_, &v, 8);
    std::memcpy(&se_, reinterpret_cast<const char*>(&v) + 8, 2);
  } else if constexpr (std::numeric_limits<long double>::digits == 113) {
    uint64_t words[2];
    std::memcpy(words, &v, 16);
    *this = FromQuadBits(words[0], words[1]);
  } else {
    *this = Fields(double(v));
  }
}

inline Fields::operator long double() const {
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

}  // namespace soft_detail
}  // namespace orbeline
