// The working precision in software, for machines whose long double is not
// the x87 extended format (64-bit ARM and WebAssembly have a 113-bit one):
// a 64-bit significand with an explicit leading bit, a 15-bit exponent,
// round to nearest even. +, -, *, /, square root and the conversions give
// the bits that an x87 unit in its default 64-bit precision mode gives,
// gradual underflow and NaNs (sign, payload, quieting) included. Overflow
// and division by zero are kept in
// sticky flags, as the unit keeps them.
//
// Two layers. soft_detail::Fields computes on the x87 fields themselves:
// each operation has a short path, inlined where it is used, for finite
// normal operands and a normal result, on the 64-bit significands with
// branches only where the bits decide (carry, cancellation); zeros,
// denormals, infinities, NaNs and results at the ends of the range take
// the general path in extended_soft.cpp. SoftExtended, the type the core
// uses, keeps a value that a double holds exactly as that double, which
// lets nearly every operation of the renderer run in double precision
// with a proof that it rounds as the fields would (see below), and hands
// the rest to Fields.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__GNUC__)
#define ORBELINE_SOFT_INLINE inline __attribute__((always_inline))
#define ORBELINE_SOFT_LIKELY(c) __builtin_expect(static_cast<bool>(c), 1)
#else
#define ORBELINE_SOFT_INLINE inline
#define ORBELINE_SOFT_LIKELY(c) (c)
#endif

namespace orbeline {

// Sticky flags of the soft arithmetic.
constexpr unsigned softOverflow = 1, softDivisionByZero = 2, softInvalid = 4;
inline thread_local unsigned softFlags = 0;

namespace soft_detail {

// The 128-bit product of a and b from 32-bit halves, for machines without
// a wide multiply (WebAssembly): four products, or two where one of them
// has its low half zero (a float's significand, a small integer's).
ORBELINE_SOFT_INLINE void MultiplyWideInHalves(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
  const uint64_t a0 = uint32_t(a), a1 = a >> 32, b0 = uint32_t(b), b1 = b >> 32;
  if (a0 == 0 || b0 == 0) {  // a * b = (w * n) * 2^32 for that one's high half n
    const uint64_t w = a0 ? a : b, n = a0 ? b1 : a1;
    const uint64_t p0 = uint32_t(w) * n, p1 = (w >> 32) * n;
    high = p1 + (p0 >> 32);
    low = p0 << 32;
    return;
  }
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const uint64_t middle = (p00 >> 32) + uint32_t(p01) + uint32_t(p10);
  low = (middle << 32) | uint32_t(p00);
  high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

// The 128-bit product of a and b.
ORBELINE_SOFT_INLINE void MultiplyWide(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
#if defined(__SIZEOF_INT128__) && !defined(__wasm__)
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  high = uint64_t(p >> 64);
  low = uint64_t(p);
#else
  MultiplyWideInHalves(a, b, high, low);
#endif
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
    // The float's exponent field; normal floats have 1..254.
    const uint32_t e = uint32_t(se_ & 0x7FFF) - (bias - 127);
    if (ORBELINE_SOFT_LIKELY(e - 1 < 0xFE)) {
      const uint64_t rest = m_ & ((1ull << 40) - 1), half = 1ull << 39;
      uint64_t kept = m_ >> 40;
      kept += (rest > half) | ((rest == half) & kept);
      // The leading bit in kept carries into the exponent by itself, and a
      // carry out of the fraction lands there too.
      const uint64_t magnitude = (uint64_t(e - 1) << 23) + kept;
      if (ORBELINE_SOFT_LIKELY(magnitude < 0x7F800000u)) {
        return __builtin_bit_cast(float, uint32_t(magnitude) | uint32_t(se_ & 0x8000) << 16);
      }
    }
    return ToFloatGeneral(m_, se_);
  }
  ORBELINE_SOFT_INLINE explicit operator double() const {
    const uint32_t e = uint32_t(se_ & 0x7FFF) - (bias - 1023);
    if (ORBELINE_SOFT_LIKELY(e - 1 < 0x7FE)) {
      const uint64_t rest = m_ & ((1ull << 11) - 1), half = 1ull << 10;
      uint64_t kept = m_ >> 11;
      kept += (rest > half) | ((rest == half) & kept);
      const uint64_t magnitude = (uint64_t(e - 1) << 52) + kept;
      if (ORBELINE_SOFT_LIKELY(magnitude < 0x7FF0000000000000ull)) {
        return __builtin_bit_cast(double, magnitude | uint64_t(se_ & 0x8000) << 48);
      }
    }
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
  static Fields MultiplyGeneral(uint64_t ma, uint32_t sea, uint64_t mb, uint32_t seb);
  static Fields DivideGeneral(uint64_t ma, uint32_t sea, uint64_t mb, uint32_t seb);
  static Fields FromFloatGeneral(uint32_t bits);
  static Fields FromDoubleGeneral(uint64_t bits);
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
    uint64_t high, low;
    soft_detail::MultiplyWide(a.m_, b.m_, high, low);
    // Both significands lie in [2^63, 2^64): the product in [2^126, 2^128).
    const uint32_t shift = uint32_t(~high >> 63);
    high = (high << shift) | (low >> 63 & shift);
    low <<= shift;
    return RoundNormal((a.se_ ^ b.se_) & 0x8000, e - int32_t(shift), high, low);
  }
  return MultiplyGeneral(a.m_, a.se_, b.m_, b.se_);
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

// The working-precision type. A value that a double holds exactly (nearly
// every one the renderer meets: floats, their products and most sums) is
// kept as that double, and then an operation whose result a double holds
// exactly too is done in double: exact results need no rounding, so they
// are the 64-bit-significand results. A sum is exact when Knuth's TwoSum
// error term is zero; a product is exact when both significands have at
// most 26 bits and the product is a normal double. A quotient or square
// root of doubles is the double result refined by its exact remainder to
// 64 bits (Refine). Everything else (other values, inexact sums and
// products, NaNs, the ends of the range) goes to the x87 fields.
class SoftExtended {
  using Fields = soft_detail::Fields;

 public:
  static constexpr int bias = Fields::bias, maxExponent = Fields::maxExponent;
  static constexpr uint64_t topBit = Fields::topBit;

  constexpr SoftExtended() = default;
  ORBELINE_SOFT_INLINE SoftExtended(float v) {
    if (ORBELINE_SOFT_LIKELY(v == v)) {
      bits_ = __builtin_bit_cast(uint64_t, double(v));
    } else {
      *this = From(Fields(v));  // a NaN, quieted as the unit loads it
    }
  }
  ORBELINE_SOFT_INLINE SoftExtended(double v) {
    if (ORBELINE_SOFT_LIKELY(v == v)) {
      bits_ = __builtin_bit_cast(uint64_t, v);
    } else {
      *this = From(Fields(v));  // a NaN, its payload as the x87 unit keeps it
    }
  }
  SoftExtended(long double v) { *this = From(Fields(v)); }
  template <std::integral I>
  SoftExtended(I v) {
    bool exact = true;  // in a double: up to 2^53 in magnitude
    if constexpr (sizeof(I) > 4 && std::is_signed_v<I>) exact = v >= -(I(1) << 53) && v <= I(1) << 53;
    if constexpr (sizeof(I) > 4 && !std::is_signed_v<I>) exact = v <= I(1) << 53;
    if (exact) {
      bits_ = __builtin_bit_cast(uint64_t, double(v));
    } else {
      *this = From(Fields(v));
    }
  }

  // The fields of the x87 format: sign and exponent, significand.
  static SoftExtended FromBits(uint16_t signExponent, uint64_t significand) {
    return From(Fields::FromBits(signExponent, significand));
  }
  uint16_t SignExponent() const { return ToFields().SignExponent(); }
  uint64_t Significand() const { return ToFields().Significand(); }

  ORBELINE_SOFT_INLINE explicit operator float() const {
    if (ORBELINE_SOFT_LIKELY(!fields_)) {
      // Both round the same value correctly; only the overflow flag is the
      // unit's to add.
      const float f = float(Double());
      if (ORBELINE_SOFT_LIKELY(__builtin_fabsf(f) <= 0x1.fffffep127f) || __builtin_isinf(Double())) return f;
      softFlags |= softOverflow;
      return f;
    }
    return float(ToFields());
  }
  ORBELINE_SOFT_INLINE explicit operator double() const { return fields_ ? double(ToFields()) : Double(); }
  explicit operator long double() const { return (long double)(ToFields()); }
  // Toward zero, as a C++ conversion; outside the range of a signed target
  // the x87 "indefinite" integer, its lowest value.
  template <std::integral I>
  explicit operator I() const {
    if constexpr (std::is_same_v<I, bool>) {
      return fields_ ? bool(ToFields()) : Double() != 0;
    } else {
      if (fields_ || !(__builtin_fabs(Double()) < 0x1p63)) return I(ToFields());
      const int64_t t = int64_t(Double());
      if constexpr (std::is_signed_v<I> && sizeof(I) >= 2) {
        if (t < std::numeric_limits<I>::min() || t > std::numeric_limits<I>::max()) {
          return std::numeric_limits<I>::min();
        }
      }
      return I(t);
    }
  }

  bool IsNaN() const { return fields_ && ToFields().IsNaN(); }
  bool IsInf() const { return fields_ ? ToFields().IsInf() : __builtin_isinf(Double()); }
  bool IsZero() const { return fields_ ? ToFields().IsZero() : Double() == 0; }
  bool Negative() const { return fields_ ? ToFields().Negative() : bits_ >> 63; }

  ORBELINE_SOFT_INLINE friend SoftExtended operator+(SoftExtended a, SoftExtended b) { return Add<false>(a, b); }
  ORBELINE_SOFT_INLINE friend SoftExtended operator-(SoftExtended a, SoftExtended b) { return Add<true>(a, b); }
  ORBELINE_SOFT_INLINE friend SoftExtended operator*(SoftExtended a, SoftExtended b) {
    if (ORBELINE_SOFT_LIKELY(!(a.fields_ | b.fields_))) {
      const double x = a.Double(), y = b.Double(), p = x * y;
      if (ORBELINE_SOFT_LIKELY(((a.bits_ | b.bits_) & ((1ull << 27) - 1)) == 0)) {
        // Both significands of 26 bits at most: the product has 52 at most,
        // exact unless it leaves the normal range (or an operand is zero).
        const uint32_t e = uint32_t(__builtin_bit_cast(uint64_t, p) >> 52) & 0x7FF;
        if (ORBELINE_SOFT_LIKELY(e - 1 < 0x7FE) || (p == 0 && (x == 0 || y == 0))) return Exact(p);
      }
    }
    return From(a.ToFields() * b.ToFields());
  }
  ORBELINE_SOFT_INLINE friend SoftExtended operator/(SoftExtended a, SoftExtended b) {
    if (ORBELINE_SOFT_LIKELY(!(a.fields_ | b.fields_))) {
      // r, the quotient rounded to double, and the exact remainder x - r y
      // (a double for a correctly rounded quotient): R - r = (x - r y) / y.
      const double x = a.Double(), y = b.Double(), r = x / y;
      if (ORBELINE_SOFT_LIKELY(InSplitRange(x) && InSplitRange(y) && InSplitRange(r))) {
        double product, error;
        ExactProduct(r, y, product, error);
        SoftExtended result;
        if (ORBELINE_SOFT_LIKELY(Refine(r, ((x - product) - error) / y, result))) return result;
      }
    }
    return From(a.ToFields() / b.ToFields());
  }
  SoftExtended operator-() const {
    SoftExtended r = *this;
    if (fields_) {
      r.se_ ^= 0x8000;
    } else {
      r.bits_ ^= topBit;
    }
    return r;
  }
  SoftExtended operator+() const { return *this; }
  SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
  SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
  SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
  SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }

  // -1, 0, 1 for below, equal, above; 2 when either is a NaN.
  ORBELINE_SOFT_INLINE static int Compare(SoftExtended a, SoftExtended b) {
    if (ORBELINE_SOFT_LIKELY(!(a.fields_ | b.fields_))) {
      const double x = a.Double(), y = b.Double();
      return x < y ? -1 : x > y ? 1 : 0;  // no NaN is kept as a double
    }
    return Fields::Compare(a.ToFields(), b.ToFields());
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
  SoftExtended Sqrt() const {
    const double x = Double();
    if (!fields_ && x > 0 && InSplitRange(x)) {
      // r, the root rounded to double, and the exact remainder x - r^2
      // ((x - square) is exact by Sterbenz's lemma, then one rounding):
      // R - r = (x - r^2) / (R + r), and R + r is 2r but for 2^-54 of it.
      const double r = __builtin_sqrt(x);
      double square, error;
      ExactProduct(r, r, square, error);
      SoftExtended result;
      if (Refine(r, ((x - square) - error) / (2 * r), result)) return result;
    }
    return From(ToFields().Sqrt());
  }
  // Nearest whole number, a tie to the even one; the largest whole number
  // not above; the arc tangent (in extended_soft.cpp).
  SoftExtended Nearest() const { return Whole(false); }
  SoftExtended Floor() const { return Whole(true); }
  SoftExtended Atan() const { return From(ToFields().Atan()); }

  // From and to the bits of an IEEE binary128 number (low word first):
  // exact one way, rounded to nearest even the other.
  static SoftExtended FromQuadBits(uint64_t low, uint64_t high) { return From(Fields::FromQuadBits(low, high)); }
  void ToQuadBits(uint64_t& low, uint64_t& high) const { ToFields().ToQuadBits(low, high); }

 private:
  double Double() const { return __builtin_bit_cast(double, bits_); }
  static SoftExtended Exact(double v) {
    SoftExtended r;
    r.bits_ = __builtin_bit_cast(uint64_t, v);
    return r;
  }
  ORBELINE_SOFT_INLINE Fields ToFields() const {
    return fields_ ? Fields::FromBits(se_, bits_) : Fields(Double());
  }
  // A result in fields as a double where one holds it exactly: a normal
  // double (exponent field 1..0x7FE, the low 11 significand bits zero),
  // zero or infinity.
  ORBELINE_SOFT_INLINE static SoftExtended From(Fields f) {
    const uint16_t se = f.SignExponent();
    const uint64_t m = f.Significand();
    const uint32_t e = se & 0x7FFF;
    if (ORBELINE_SOFT_LIKELY(e - (bias - 1022) < 0x7FE && (m & 0x7FF) == 0 && (m >> 63))) {
      return Exact(__builtin_bit_cast(double, uint64_t(se >> 15) << 63 | uint64_t(e - (bias - 1023)) << 52 |
                                                  (m << 1 >> 12)));
    }
    if ((m == 0 && e == 0) || (m == topBit && e == maxExponent)) {
      return Exact(__builtin_bit_cast(double, uint64_t(se >> 15) << 63 | (m ? 0x7FFull << 52 : 0)));
    }
    SoftExtended r;
    r.bits_ = m;
    r.se_ = se;
    r.fields_ = 1;
    return r;
  }

  // Magnitudes in [2^-900, 2^900]: the splitting below cannot overflow,
  // and the products Dekker's method forms here (whose exact product is
  // near such an operand) keep every bit as normal doubles.
  static bool InSplitRange(double v) {
    return (uint32_t(__builtin_bit_cast(uint64_t, v) >> 52) & 0x7FF) - (1023 - 900) <= 1800;
  }
  // Dekker's product: a b = product + error exactly (no fused multiply-add
  // in WebAssembly), from halves of 26 and 27 bits of each operand.
  ORBELINE_SOFT_INLINE static void ExactProduct(double a, double b, double& product, double& error) {
    const double ca = a * 134217729.0, cb = b * 134217729.0;  // 2^27 + 1
    const double ah = ca - (ca - a), al = a - ah, bh = cb - (cb - b), bl = b - bh;
    product = a * b;
    error = ((ah * bh - product) + ah * bl + al * bh) + al * bl;
  }
  // The result R rounded to 64 bits, from r, R rounded to double, and d,
  // R - r with a relative error below 2^-51. Where r is no power of two
  // (one is, the bits below it are halved), R lies in r's binade, whose
  // units of the 64-bit result are q = ulp(r) / 2^11, and |R - r| <= 2^10 q;
  // so d / q is (R - r) / q but for 2^-41, and its nearest integer k gives
  // r + k q, the rounded result, unless (R - r) / q may be that close to a
  // half, a tie: then false, and the caller takes the fields.
  ORBELINE_SOFT_INLINE static bool Refine(double r, double d, SoftExtended& result) {
    const uint64_t bits = __builtin_bit_cast(uint64_t, r);
    const uint64_t fraction = bits & ((1ull << 52) - 1);
    const uint32_t e = uint32_t(bits >> 52) & 0x7FF;
    if (fraction == 0) return false;
    const double units = d * __builtin_bit_cast(double, uint64_t(2 * 1023 + 63 - e) << 52);  // d / q, exactly
    const double k = (units + 0x1.8p52) - 0x1.8p52;  // nearest, a tie to the even one
    if (__builtin_fabs(__builtin_fabs(units - k) - 0.5) < 0x1p-30) return false;
    if (k == 0) {
      result = Exact(r);
      return true;
    }
    // The significand r 2^11 + k (or - k below zero), which stays in
    // [2^63, 2^64) as r's is neither 2^52 nor its k above 2^10.
    const int64_t step = bits >> 63 ? -int64_t(k) : int64_t(k);
    result.bits_ = ((fraction | 1ull << 52) << 11) + uint64_t(step);
    result.se_ = uint16_t((bits >> 48 & 0x8000) | (e + (bias - 1023)));
    result.fields_ = 1;
    return true;
  }

  // a + b, or a - b (which a NaN b leaves its sign).
  template <bool subtract>
  ORBELINE_SOFT_INLINE static SoftExtended Add(SoftExtended a, SoftExtended b) {
    if (ORBELINE_SOFT_LIKELY(!(a.fields_ | b.fields_))) {
      // TwoSum: x + y = s + error exactly, while s is finite.
      const double x = a.Double(), y = subtract ? -b.Double() : b.Double(), s = x + y, yPart = s - x;
      const double error = (x - (s - yPart)) + (y - yPart);
      if (ORBELINE_SOFT_LIKELY(error == 0 && __builtin_fabs(s) <= 0x1.fffffffffffffp1023)) return Exact(s);
    }
    return From(subtract ? a.ToFields() - b.ToFields() : a.ToFields() + b.ToFields());
  }

  SoftExtended Whole(bool floor) const {
    const double x = Double();
    if (fields_) return From(floor ? ToFields().Floor() : ToFields().Nearest());
    if (!(__builtin_fabs(x) < 0x1p52)) return *this;  // whole already, or infinite
    // |x| + 2^52 rounds to a whole number, a tie to the even one; the sign
    // of x is kept, -0 and the negative ones that round to 0 included.
    double r = __builtin_copysign((__builtin_fabs(x) + 0x1p52) - 0x1p52, x);
    if (floor && r > x) r -= 1;
    return Exact(r);
  }

  uint64_t bits_ = 0;     // the double, or the x87 significand
  uint16_t se_ = 0;       // the x87 sign and exponent
  uint8_t fields_ = 0;    // 1 where the fields hold the value
};

// The working-precision functions by the names the core calls them.
inline SoftExtended Sqrt(SoftExtended v) { return v.Sqrt(); }
inline SoftExtended Atan(SoftExtended v) { return v.Atan(); }
inline SoftExtended Nearest(SoftExtended v) { return v.Nearest(); }
inline SoftExtended FloorX(SoftExtended v) { return v.Floor(); }
}  // namespace orbeline
