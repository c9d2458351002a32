// The working precision in software, for machines whose long double is not
// the x87 extended format (64-bit ARM and WebAssembly have a 113-bit one):
// SoftExtended gives the bits of an x87 unit in its default 64-bit
// precision mode, its NaNs and its overflow and division-by-zero flags
// included. It keeps a value that a double holds exactly as that double,
// which lets nearly every operation of the renderer run in double
// precision with a proof that it rounds as the x87 fields would (see
// below), and hands the rest to soft_detail::Fields (soft_fields.h).
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

#include "arith/power_chain.h"
#include "arith/soft_fields.h"

namespace orbeline {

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
  // A float NaN too is kept as the double the machine makes of it: quiet,
  // its payload kept, as the unit loads it (the double paths below let it
  // through to the fields, where its bits stay those of the unit).
  ORBELINE_SOFT_INLINE SoftExtended(float v) : bits_(__builtin_bit_cast(uint64_t, double(v))) {
    // A float's significand has 24 bits, so its double's low 29 are zero
    // (NaNs too): told so, the compiler drops tests of them, the exact
    // product's among them, where it sees the float.
    if (bits_ & ((1ull << 29) - 1)) __builtin_unreachable();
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
      // unit's to add. Below the halfway point between the largest float
      // and 2^128 a double rounds to a finite float; that point and above,
      // to infinity. The test on the double does not wait for the rounding.
      if (ORBELINE_SOFT_LIKELY(__builtin_fabs(Double()) < floatOverflowPoint)) return float(Double());
      const float f = float(Double());
      if (__builtin_isfinite(Double())) softFlags |= softOverflow;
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

  bool IsNaN() const { return fields_ ? ToFields().IsNaN() : Double() != Double(); }
  bool IsInf() const { return fields_ ? ToFields().IsInf() : __builtin_isinf(Double()); }
  bool IsZero() const { return fields_ ? ToFields().IsZero() : Double() == 0; }
  bool Negative() const { return fields_ ? ToFields().Negative() : bits_ >> 63; }

  // The results of +, -, * and / come as pending values (below): as they
  // are often rounded to a float at once, the 64-bit result is worked out
  // only where something else takes them.
  enum class Op { add, subtract, multiply, divide };
  template <Op op>
  class Pending;
  class Root;
  friend Pending<Op::add> operator+(SoftExtended a, SoftExtended b);
  friend Pending<Op::subtract> operator-(SoftExtended a, SoftExtended b);
  friend Pending<Op::multiply> operator*(SoftExtended a, SoftExtended b);
  friend Pending<Op::divide> operator/(SoftExtended a, SoftExtended b);

  ORBELINE_SOFT_INLINE static SoftExtended Multiply(SoftExtended a, SoftExtended b) {
    if (ORBELINE_SOFT_LIKELY(!(a.fields_ | b.fields_))) {
      const double x = a.Double(), y = b.Double(), p = x * y;
      if (ORBELINE_SOFT_LIKELY(((a.bits_ | b.bits_) & ((1ull << 27) - 1)) == 0)) {
        // Both significands of 26 bits at most: the product has 52 at most,
        // exact unless it leaves the normal range (or an operand is zero).
        // Normal: the high word, sign dropped, from 0x00100000 to 0x7FEFFFFF.
        const uint32_t high = uint32_t(__builtin_bit_cast(uint64_t, p) >> 32) << 1;
        if (ORBELINE_SOFT_LIKELY(high - 2 * 0x00100000u <= 2 * (0x7FEFFFFFu - 0x00100000u)) ||
            (p == 0 && (x == 0 || y == 0))) {
          return Exact(p);
        }
      }
    }
    return From(a.ToFields() * b.ToFields());
  }
  ORBELINE_SOFT_INLINE static SoftExtended Divide(SoftExtended a, SoftExtended b) {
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
  SoftExtended& operator+=(SoftExtended b) { return *this = Add<false>(*this, b); }
  SoftExtended& operator-=(SoftExtended b) { return *this = Add<true>(*this, b); }
  SoftExtended& operator*=(SoftExtended b) { return *this = Multiply(*this, b); }
  SoftExtended& operator/=(SoftExtended b) { return *this = Divide(*this, b); }

  // -1, 0, 1 for below, equal, above; 2 when either is a NaN.
  ORBELINE_SOFT_INLINE static int Compare(SoftExtended a, SoftExtended b) {
    if (ORBELINE_SOFT_LIKELY(!(a.fields_ | b.fields_))) {
      const double x = a.Double(), y = b.Double();
      return x < y ? -1 : x > y ? 1 : x == y ? 0 : 2;  // 2: a float's NaN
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

  // a0 b0 + a1 b1 + a2 b2 for floats, added left to right. A product of
  // two floats is exact in double (48 significand bits at most, a power of
  // two between 2^-298 and 2^256, so never a denormal), and where both sums
  // are exact too (TwoSum's error terms zero) the double sum is the 64-bit
  // result. An infinite or NaN operand makes an error term a NaN (inf - inf
  // on the way), and the general path takes it, as it takes inexact sums.
  ORBELINE_SOFT_INLINE static SoftExtended SumOfProducts(float a0, float b0, float a1, float b1, float a2,
                                                         float b2) {
    const double p0 = double(a0) * double(b0), p1 = double(a1) * double(b1), p2 = double(a2) * double(b2);
    const double s = p0 + p1, sPart = s - p0, t = s + p2, tPart = t - s;
    const double error = ((p0 - (s - sPart)) + (p1 - sPart)), error2 = ((s - (t - tPart)) + (p2 - tPart));
    // Both zero: the sum of their magnitudes is (no sum of two positive
    // doubles rounds to zero), and a NaN makes it a NaN.
    if (ORBELINE_SOFT_LIKELY(__builtin_fabs(error) + __builtin_fabs(error2) == 0)) return Exact(t);
    return SumOfProductsGeneral(a0, b0, a1, b1, a2, b2);
  }
  // The same where a sum is not exact, kept out of line: the short path
  // above then keeps its operands in registers. Where every operand is
  // finite and no sum overflows (no TwoSum error term a NaN), the products
  // are the exact doubles p0, p1, p2, with p0 + p1 = s + error and s + p2 =
  // t + error2 exactly, and the 64-bit result is (p0 + p1) rounded to 64
  // bits, plus p2, rounded again. With error zero the first rounding keeps
  // s, and the result is t + error2 rounded to 64 bits: Refine's, from the
  // exact difference error2 (at most half a unit of t, and t not zero, for
  // s = -p2 would make error2 zero). Otherwise the first rounding is
  // Refine's of s and error, and p2 is added to it. Every p is a multiple
  // of 2^-298 and below 2^257, and so are s and t: far inside Refine's
  // range. Where Refine declines, the operations.
  [[gnu::noinline]] static SoftExtended SumOfProductsGeneral(float a0, float b0, float a1, float b1, float a2,
                                                             float b2) {
    const double p0 = double(a0) * double(b0), p1 = double(a1) * double(b1), p2 = double(a2) * double(b2);
    const double s = p0 + p1, sPart = s - p0, t = s + p2, tPart = t - s;
    const double error = ((p0 - (s - sPart)) + (p1 - sPart)), error2 = ((s - (t - tPart)) + (p2 - tPart));
    if (error == error && error2 == error2) {
      SoftExtended result;
      if (error == 0) {
        if (error2 == 0) return Exact(t);
        if (Refine(t, error2, result)) return result;
        return Add<false>(Exact(s), Exact(p2));
      }
      if (!Refine(s, error, result)) result = From(Fields(p0) + Fields(p1));
      return Add<false>(result, Exact(p2));
    }
    return Add<false>(Add<false>(Multiply(a0, b0), Multiply(a1, b1)), Multiply(a2, b2));
  }

  // s^n for a float s by PowerBySquaringOf's products. For a positive
  // finite s, 2^-149 <= s < 2^128, each square and product is some s^j,
  // 1 <= j <= n < 110, rounded: within [2^-16241, 2^13952] but for a unit,
  // far inside the normal range, so the fields multiply with no tests of
  // operands or range, and raise no flag. Other floats take the operations.
  template <unsigned n>
  static SoftExtended PowerOfFloat(float s) {
    static_assert(n < 110);
    if (ORBELINE_SOFT_LIKELY(s > 0 && s <= std::numeric_limits<float>::max())) {
      return From(PowerBySquaringOf<n>(InRange{Fields(s)}).fields);
    }
    return PowerBySquaringOf<n>(SoftExtended(s));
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
  // The float of R, a quotient or root of doubles, from r, R rounded to
  // double, where R rounded to 64 bits gives the same float. Take any
  // point m halfway between two neighbouring floats (or above the largest,
  // where the rounding goes to infinity): it has 25 significant bits, so a
  // double and a 64-bit value hold it, and rounding to either keeps the
  // side of m that R lies on, or gives m. So where r is no such point, R
  // lies strictly between the same two of them as r, and so does its
  // 64-bit rounding, which could only reach one by being within half a
  // 64-bit unit of it, and then r would be that point too: both round to
  // the one float between. A halfway point in the normal floats has its
  // 29 bits below the float's last set to 1 and 0s; below 2^-126 (a denormal
  // float) or for a double that is no normal number (a zero, infinity or
  // NaN: any operand that is, a zero divisor, a negative root) false, and
  // the caller takes the 64-bit result; so too from the halfway point
  // above the largest float on, where the 64-bit result's rounding gives
  // infinity and raises overflow. Below it r rounds to a finite float.
  // The range is tested on r's high word, sign dropped: from 2^-126's,
  // 0x38100000, to 0x47EFFFFE, one below the overflow point's 0x47EFFFFF
  // (whose low word is not zero): every r below that point whose high word
  // is that one goes the long way too.
  ORBELINE_SOFT_INLINE static bool FloatOfRounded(double r, float& f) {
    const uint64_t bits = __builtin_bit_cast(uint64_t, r);
    const uint32_t high = uint32_t(bits >> 32) << 1;
    if (ORBELINE_SOFT_LIKELY(high - 2 * 0x38100000u <= 2 * (0x47EFFFFEu - 0x38100000u) &&
                             (uint32_t(bits) & ((1u << 29) - 1)) != 1u << 28)) {
      f = float(r);
      return true;
    }
    return false;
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
  // Fields whose products stay in the normal range (see PowerOfFloat).
  struct InRange {
    soft_detail::Fields fields;
    ORBELINE_SOFT_INLINE friend InRange operator*(InRange a, InRange b) {
      return {soft_detail::Fields::MultiplyInRange(a.fields, b.fields)};
    }
  };

  // The halfway point between the largest float and 2^128.
  static constexpr double floatOverflowPoint = 0x1.ffffffp127;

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
      // An overflow to infinity, an infinite or a NaN operand makes the
      // error term a NaN (inf - inf on the way), which fails the test.
      const double error = (x - (s - yPart)) + (y - yPart);
      if (ORBELINE_SOFT_LIKELY(error == 0)) return Exact(s);
    }
    return From(subtract ? a.ToFields() - b.ToFields() : a.ToFields() + b.ToFields());
  }

  // Inlined for a double; the fields' steps are out of line.
  ORBELINE_SOFT_INLINE SoftExtended Whole(bool floor) const {
    const double x = Double();
    if (fields_) return WholeOfFields(floor);
    if (!(__builtin_fabs(x) < 0x1p52)) return *this;  // whole already, or infinite
    // |x| + 2^52 rounds to a whole number, a tie to the even one; the sign
    // of x is kept, -0 and the negative ones that round to 0 included.
    double r = __builtin_copysign((__builtin_fabs(x) + 0x1p52) - 0x1p52, x);
    if (floor && r > x) r -= 1;
    return Exact(r);
  }
  [[gnu::noinline]] SoftExtended WholeOfFields(bool floor) const {
    return From(floor ? ToFields().Floor() : ToFields().Nearest());
  }

  uint64_t bits_ = 0;     // the double, or the x87 significand
  uint16_t se_ = 0;       // the x87 sign and exponent
  uint8_t fields_ = 0;    // 1 where the fields hold the value
};

// a / b, and the square root of v, before their rounding to 64 bits: each
// is that 64-bit result wherever it is taken as a SoftExtended, but goes to
// a float by the quotient or root in double where that gives the same float.
template <SoftExtended::Op op>
class SoftExtended::Pending {
 public:
  ORBELINE_SOFT_INLINE Pending(SoftExtended a, SoftExtended b) : a_(a), b_(b) {}
  ORBELINE_SOFT_INLINE operator SoftExtended() const { return Apply(a_, b_); }
  // Each conversion works on copies of the operands: taken whole, they let
  // GCC keep them in registers, where reading the members in place left
  // dead stores of them to the stack in the large kernels.
  ORBELINE_SOFT_INLINE explicit operator float() const {
    const SoftExtended a = a_, b = b_;
    float f;
    if (ORBELINE_SOFT_LIKELY(!(a.fields_ | b.fields_)) && FloatOfRounded(InDouble(a.Double(), b.Double()), f)) {
      return f;
    }
    return float(Apply(a, b));
  }
  explicit operator double() const { return double(Apply(a_, b_)); }
  explicit operator long double() const { return (long double)(Apply(a_, b_)); }
  SoftExtended operator-() const { return -Apply(a_, b_); }

 private:
  ORBELINE_SOFT_INLINE static SoftExtended Apply(SoftExtended a, SoftExtended b) {
    if constexpr (op == Op::add) return Add<false>(a, b);
    if constexpr (op == Op::subtract) return Add<true>(a, b);
    if constexpr (op == Op::multiply) return Multiply(a, b);
    if constexpr (op == Op::divide) return Divide(a, b);
  }
  // The operation in double, rounded once as the 64-bit one is.
  ORBELINE_SOFT_INLINE static double InDouble(double x, double y) {
    if constexpr (op == Op::add) return x + y;
    if constexpr (op == Op::subtract) return x - y;
    if constexpr (op == Op::multiply) return x * y;
    if constexpr (op == Op::divide) return x / y;
  }
  SoftExtended a_, b_;
};

class SoftExtended::Root {
 public:
  ORBELINE_SOFT_INLINE explicit Root(SoftExtended v) : v_(v) {}
  ORBELINE_SOFT_INLINE operator SoftExtended() const { return v_.Sqrt(); }
  ORBELINE_SOFT_INLINE explicit operator float() const {
    const SoftExtended v = v_;  // a copy, as Pending's conversions take theirs
    float f;
    if (ORBELINE_SOFT_LIKELY(!v.fields_) && FloatOfRounded(__builtin_sqrt(v.Double()), f)) return f;
    return float(v.Sqrt());
  }
  explicit operator double() const { return double(v_.Sqrt()); }
  explicit operator long double() const { return (long double)(v_.Sqrt()); }
  SoftExtended operator-() const { return -v_.Sqrt(); }

 private:
  SoftExtended v_;
};

ORBELINE_SOFT_INLINE SoftExtended::Pending<SoftExtended::Op::add> operator+(SoftExtended a, SoftExtended b) {
  return {a, b};
}
ORBELINE_SOFT_INLINE SoftExtended::Pending<SoftExtended::Op::subtract> operator-(SoftExtended a, SoftExtended b) {
  return {a, b};
}
ORBELINE_SOFT_INLINE SoftExtended::Pending<SoftExtended::Op::multiply> operator*(SoftExtended a, SoftExtended b) {
  return {a, b};
}
ORBELINE_SOFT_INLINE SoftExtended::Pending<SoftExtended::Op::divide> operator/(SoftExtended a, SoftExtended b) {
  return {a, b};
}

// The working-precision functions by the names the core calls them.
inline SoftExtended::Root Sqrt(SoftExtended v) { return SoftExtended::Root(v); }
inline SoftExtended Atan(SoftExtended v) { return v.Atan(); }
inline SoftExtended Nearest(SoftExtended v) { return v.Nearest(); }
inline SoftExtended FloorX(SoftExtended v) { return v.Floor(); }
}  // namespace orbeline
