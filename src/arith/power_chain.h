// x^n by repeated squaring, for any of the working types.
#pragma once

namespace orbeline {

// The squares x, x^2, x^4, ... up to the highest bit of n, then their
// product for the bits of n from the highest down: x^82 is
// ((x^32 x^32) x^16) x^2. Each product is one rounding of the type.
template <unsigned n, class T>
T PowerBySquaringOf(T x) {
  static_assert(n > 0);
  constexpr int top = 31 - __builtin_clz(n);
  T squares[top + 1];
  squares[0] = x;
#pragma GCC unroll 32
  for (int k = 1; k <= top; ++k) squares[k] = squares[k - 1] * squares[k - 1];
  T power = squares[top];
#pragma GCC unroll 32
  for (int k = top - 1; k >= 0; --k) {
    if (n >> k & 1) power = power * squares[k];
  }
  return power;
}

}  // namespace orbeline
