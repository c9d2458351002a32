// The demo's arithmetic with every operation counted by kind: X computes as
// the 64-bit significand of long double and Real as single precision, so
// the steps take the very branches they take in the program, while each
// operation adds one to its kind. A build of the plain renderer with these
// types (its arith/working_types.h, tools/pace/seam/) counts what each of its steps costs.
//
// What counts as what, as a period FPU runs the steps:
//   load       a single, an integer or a constant entering the working
//              precision (FLD, FILD), memory operands included
//   store      a value rounded to a stored single (FST)
//   add        addition, subtraction, negation, absolute value
//   mul, div, sqrt, atan
//   compare    a comparison of two reals (FCOM with its status word)
//   round      to a whole number, nearest or floor (FRNDINT)
//   toInteger  a real converted to an integer type (FIST)
// An operation between two singles is done at working precision: both
// loaded, the operation, the result stored.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "arith/power_chain.h"

namespace orbeline {

enum class Op : uint8_t { load, store, add, mul, div, sqrt, atan, compare, round, toInteger };
constexpr int opKinds = int(Op::toInteger) + 1;

struct OpCounts {
  uint64_t count[opKinds] = {};

  OpCounts& operator+=(const OpCounts& other) {
    for (int k = 0; k < opKinds; ++k) count[k] += other.count[k];
    return *this;
  }
};
// The operations counted so far on this thread, by the slot they were
// counted into: the event whose steps are running (CountedReal::OpSpan).
constexpr int opSlots = 16;
inline thread_local OpCounts opCounts[opSlots];
inline thread_local int opSlot = opSlots - 1;

constexpr void CountOp(Op op, uint64_t n = 1) {
  if (!std::is_constant_evaluated()) opCounts[opSlot].count[int(op)] += n;
}

template <class T>
concept Plain = std::is_arithmetic_v<T>;
template <class T>
concept PlainDouble = std::is_same_v<T, double> || std::is_same_v<T, long double>;

class CountedReal;

class CountedX {
 public:
  constexpr CountedX() = default;
  template <Plain T>
  constexpr CountedX(T v) : v_(static_cast<long double>(v)) {  // NOLINT: as long double
    CountOp(Op::load);
  }
  constexpr CountedX(CountedReal r);  // NOLINT: a single widens

  static constexpr CountedX Raw(long double v) {
    CountedX x;
    x.v_ = v;
    return x;
  }
  constexpr long double Value() const { return v_; }

  template <std::integral T>
  constexpr explicit operator T() const {
    CountOp(Op::toInteger);
    return static_cast<T>(v_);
  }

  friend constexpr CountedX operator+(CountedX a, CountedX b) { return Count(Op::add, a.v_ + b.v_); }
  friend constexpr CountedX operator-(CountedX a, CountedX b) { return Count(Op::add, a.v_ - b.v_); }
  friend constexpr CountedX operator*(CountedX a, CountedX b) { return Count(Op::mul, a.v_ * b.v_); }
  friend constexpr CountedX operator/(CountedX a, CountedX b) { return Count(Op::div, a.v_ / b.v_); }
  friend constexpr CountedX operator-(CountedX a) { return Count(Op::add, -a.v_); }
  CountedX& operator+=(CountedX b) { return *this = *this + b; }
  CountedX& operator-=(CountedX b) { return *this = *this - b; }

  friend constexpr bool operator<(CountedX a, CountedX b) { return Compare(a.v_ < b.v_); }
  friend constexpr bool operator<=(CountedX a, CountedX b) { return Compare(a.v_ <= b.v_); }
  friend constexpr bool operator>(CountedX a, CountedX b) { return Compare(a.v_ > b.v_); }
  friend constexpr bool operator>=(CountedX a, CountedX b) { return Compare(a.v_ >= b.v_); }
  friend constexpr bool operator==(CountedX a, CountedX b) { return Compare(a.v_ == b.v_); }
  friend constexpr bool operator!=(CountedX a, CountedX b) { return Compare(a.v_ != b.v_); }

 private:
  static constexpr CountedX Count(Op op, long double v) {
    CountOp(op);
    return Raw(v);
  }
  static constexpr bool Compare(bool result) {
    CountOp(Op::compare);
    return result;
  }
  long double v_ = 0;
};

class CountedReal {
 public:
  constexpr CountedReal() = default;
  // A constant or an outside value stored as a single.
  template <Plain T>
  constexpr CountedReal(T v) : v_(static_cast<float>(v)) {  // NOLINT: as float
    CountOp(Op::store);
  }
  constexpr explicit CountedReal(CountedX x) : v_(static_cast<float>(x.Value())) { CountOp(Op::store); }

  static constexpr CountedReal Raw(float v) {
    CountedReal r;
    r.v_ = v;
    return r;
  }
  constexpr float Value() const { return v_; }

  template <std::integral T>
  constexpr explicit operator T() const {
    CountOp(Op::load);
    CountOp(Op::toInteger);
    return static_cast<T>(v_);
  }
  // Where the renderer's operations go: while an OpSpan is open, to its
  // slot (the renderer opens one for each event's steps, as EventSpan); the
  // innermost open wins.
  class OpSpan {
   public:
    explicit OpSpan(int slot) : outer_(opSlot) { opSlot = slot; }
    ~OpSpan() { opSlot = outer_; }
    OpSpan(const OpSpan&) = delete;
    OpSpan& operator=(const OpSpan&) = delete;

   private:
    int outer_;
  };

  // The renderer's double-precision shortcuts (never taken by the plain
  // steps) read singles as doubles, uncounted.
  [[deprecated("an uncounted read")]] constexpr operator double() const { return v_; }  // NOLINT

 private:
  float v_ = 0;
};

constexpr CountedX::CountedX(CountedReal r) : v_(r.Value()) { CountOp(Op::load); }

// Singles with singles, integers or float constants: at working precision,
// stored again. With a double, the double's arithmetic, uncounted.
template <class A, class B>
concept SingleOperands =
    (std::is_same_v<A, CountedReal> && (std::is_same_v<B, CountedReal> || (Plain<B> && !PlainDouble<B>))) ||
    (std::is_same_v<B, CountedReal> && Plain<A> && !PlainDouble<A>);
template <class A, class B>
concept DoubleOperands = (std::is_same_v<A, CountedReal> && PlainDouble<B>) ||
                         (std::is_same_v<B, CountedReal> && PlainDouble<A>);

template <class T>
constexpr double AsDouble(const T& v) {
  if constexpr (std::is_same_v<T, CountedReal>) {
    return v.Value();
  } else {
    return double(v);
  }
}

#define ORBELINE_COUNTED_SINGLE_OP(op)                                          \
  template <class A, class B>                                                   \
    requires SingleOperands<A, B>                                               \
  constexpr CountedReal operator op(const A& a, const B& b) {                   \
    return CountedReal(CountedX(a) op CountedX(b));                             \
  }                                                                             \
  template <class A, class B>                                                   \
    requires DoubleOperands<A, B>                                               \
  constexpr double operator op(const A& a, const B& b) {                        \
    return AsDouble(a) op AsDouble(b);                                          \
  }
ORBELINE_COUNTED_SINGLE_OP(+)
ORBELINE_COUNTED_SINGLE_OP(-)
ORBELINE_COUNTED_SINGLE_OP(*)
ORBELINE_COUNTED_SINGLE_OP(/)
#undef ORBELINE_COUNTED_SINGLE_OP

#define ORBELINE_COUNTED_SINGLE_COMPARE(op)                                     \
  template <class A, class B>                                                   \
    requires SingleOperands<A, B>                                               \
  constexpr bool operator op(const A& a, const B& b) {                          \
    return CountedX(a) op CountedX(b);                                          \
  }
ORBELINE_COUNTED_SINGLE_COMPARE(<)
ORBELINE_COUNTED_SINGLE_COMPARE(<=)
ORBELINE_COUNTED_SINGLE_COMPARE(>)
ORBELINE_COUNTED_SINGLE_COMPARE(>=)
ORBELINE_COUNTED_SINGLE_COMPARE(==)
ORBELINE_COUNTED_SINGLE_COMPARE(!=)
#undef ORBELINE_COUNTED_SINGLE_COMPARE

constexpr CountedReal operator-(const CountedReal& a) { return CountedReal(-CountedX(a)); }

using Real = CountedReal;
using X = CountedX;

inline X Sqrt(X v) {
  CountOp(Op::sqrt);
  return X::Raw(sqrtl(v.Value()));
}
inline X Atan(X v) {
  CountOp(Op::atan);
  return X::Raw(atanl(v.Value()));
}
inline X Nearest(X v) {
  CountOp(Op::round);
  return X::Raw(rintl(v.Value()));
}
inline X FloorX(X v) {
  CountOp(Op::round);
  return X::Raw(floorl(v.Value()));
}

// a0 b0 + a1 b1 + a2 b2, counted as written out.
inline X SumOfProducts(Real a0, Real b0, Real a1, Real b1, Real a2, Real b2) {
  return X(a0) * b0 + X(a1) * b1 + X(a2) * b2;
}

// x^n for a stored real, counted as its products.
template <unsigned n>
X PowerBySquaring(Real x) {
  return PowerBySquaringOf<n>(X(x));
}

// A single's own functions: loaded, the operation, stored.
inline Real sqrtf(Real v) {
  CountOp(Op::load);
  CountOp(Op::sqrt);
  CountOp(Op::store);
  return Real::Raw(std::sqrt(v.Value()));
}
inline Real fabsf(Real v) {
  CountOp(Op::load);
  CountOp(Op::add);
  CountOp(Op::store);
  return Real::Raw(std::fabs(v.Value()));
}
inline Real floorf(Real v) {
  CountOp(Op::load);
  CountOp(Op::round);
  CountOp(Op::store);
  return Real::Raw(std::floor(v.Value()));
}
// The program's quick form of int16_t(floorf(v)), counted as that.
inline int16_t FloorToInt(Real v) { return int16_t(floorf(v)); }
// The same for a v not below 0, which the program truncates.
inline int16_t FloorOfNonNegative(Real v) { return FloorToInt(v); }

// Only the machine's flags: the counting types raise no sticky flags of their own.
inline constexpr bool softFlagsInUse = false;
// A hint to the program's compiler, no operation.
inline void ReloadLater(Real&) {}

}  // namespace orbeline
