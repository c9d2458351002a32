// The kernels' steps in double against the working steps they stand for:
// wherever they vouch for a float it is the working steps' float, and the
// double they round lies within the margin their proofs claim of the
// working steps' 64-bit value, over random draws as the renderer meets
// them and adversarial ones (cancelling sums, results on or next to a
// halfway point between floats, the ends of the range).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <tuple>
#include <vector>

#include "geometry/vector_ops.h"
#include "reference/exhaustive.h"
#include "render/lighting.h"
#include "render/steps_in_double.h"
#include "render/surface.h"
#include "texture/sample_texture.h"

namespace orbeline {
namespace {

uint32_t Bits(Real f) { return std::bit_cast<uint32_t>(f); }

// |v - exact| within units 2^-53 |v|, exact the working steps' value.
bool Within(double v, X exact, double units) {
  const long double e = (long double)(exact);
  return std::fabs((long double)v - e) <= units * 0x1p-53L * std::fabs((long double)v);
}

// Pairs of vectors: unit normals, offsets at the scene's scales, pairs whose
// dot product cancels to 2^-1..2^-40 of its terms, and short components
// whose sums land on halfway points between floats and next to them.
std::vector<std::pair<Vector, Vector>> VectorPairs() {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(-1, 1), exponent(-40, -1);
  std::uniform_int_distribution<int> whole(-4096, 4096), shift(-3, 3);
  std::vector<std::pair<Vector, Vector>> pairs;
  for (int k = 0; k < 200000; ++k) {
    Vector a{Real(unit(random)), Real(unit(random)), Real(unit(random))};
    Vector b{Real(unit(random)), Real(unit(random)), Real(unit(random))};
    switch (k % 4) {
      case 0:
        Normalize(a), Normalize(b);
        break;
      case 1:
        a = {a.x * 300, a.y * 40, a.z * 300 - 200};
        break;
      case 2: {  // b turned to be nearly at right angles to a
        const double aa = double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z;
        const double ab = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
        const double m = std::exp2(exponent(random)) - ab / aa;
        b = {Real(b.x + m * a.x), Real(b.y + m * a.y), Real(b.z + m * a.z)};
        break;
      }
      default: {  // a halfway point of 1 + k 2^-23, a hair from it, or a whole number
        const Real x = Real(1 + whole(random) * 0x1p-23);
        a = {x, Real(0x1p-24), Real(whole(random) * std::exp2(-30 - 8 * shift(random)))};
        b = {1, Real(1 + shift(random) * 0x1p-23), Real(1 + whole(random) * 0x1p-23)};
        if (k % 8 == 7) std::swap(a, b);
        break;
      }
    }
    pairs.push_back({a, b});
  }
  const Real inf = std::numeric_limits<Real>::infinity(), nan = std::numeric_limits<Real>::quiet_NaN();
  for (const Vector& odd : {Vector{0, 0, 0}, Vector{-0.0f, 0, 0}, Vector{1e-30f, 1e-38f, 1e-45f},
                            Vector{3e38f, 3e38f, 1}, Vector{inf, 1, 1}, Vector{nan, 1, 1}, Vector{2e19f, 0, 0}}) {
    pairs.push_back({odd, odd});
    pairs.push_back({odd, Vector{1, 2, 3}});
  }
  return pairs;
}

// Each of the sum kernels: vouched-for floats are the working steps' floats,
// its double within 32 units of the 64-bit value; it vouches for nearly
// every draw that is not a cancelling one.
TEST(StepsInDouble, SumsOfProductsRoundAsTheWorkingSteps) {
  int vouched = 0, tried = 0;
  for (const auto& [a, b] : VectorPairs()) {
    const Real d = Real(std::fabs(double(b.x)) + 0.75), r = Real(double(a.y) * a.y + 0.5);
    Real f;
    if (in_double::ScaledDot(a, b, 1, f)) {
      ASSERT_EQ(Bits(f), Bits(Real(Dot(a, b)))) << a.x << " " << b.x;
      ASSERT_TRUE(Within(in_double::DotOf(a, b).value, Dot(a, b), 32)) << a.x << " " << b.x;
    }
    if (in_double::ScaledDot(a, b, 2, f)) {
      ASSERT_EQ(Bits(f), Bits(Real(2 * Dot(a, b))));
    }
    if (in_double::TwiceDotOver(a, b, d, f)) {
      ASSERT_EQ(Bits(f), Bits(Real(2 * Dot(a, b) / d)));
      ASSERT_TRUE(Within(2 * in_double::DotOf(a, b).value / d, X(2 * Dot(a, b) / d), 32));
    }
    for (const Vector& v : {a, b}) {
      if (in_double::SquareLessBy(v, r, f)) {
        ASSERT_EQ(Bits(f), Bits(Real(Dot(v, v) - r))) << v.x << " " << r;
        ASSERT_TRUE(Within(in_double::DotOf(v, v).value - r, X(Dot(v, v) - r), 32));
      }
      ++tried;
      if (in_double::LengthOf(v, f)) {
        ++vouched;
        ASSERT_EQ(Bits(f), Bits(Real(Sqrt(Dot(v, v))))) << v.x << " " << v.y << " " << v.z;
        ASSERT_TRUE(Within(std::sqrt(in_double::DotOf(v, v).value), X(Sqrt(Dot(v, v))), 32));
      }
    }
  }
  EXPECT_GT(vouched, tried * 9 / 10);
}

// The highlight: every s of a fine grid over (2^-8, 1] and some beyond,
// with cosines from 0 up, against the working LampLight; the double within
// the 128 units of its proof.
TEST(StepsInDouble, HighlightRoundsAsTheWorkingSteps) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  int vouched = 0;
  const auto check = [&](Real cosine, Real s) {
    Real term;
    const X working = LampLight<reference::Exhaustive>(cosine, s) * lampWeight;
    if (!in_double::LampHighlight(cosine, s, diffuseFactor, highlightFactor, lampWeight, term)) return;
    ++vouched;
    ASSERT_EQ(Bits(term), Bits(Real(working))) << cosine << " " << s;
    const double v = in_double::HighlightSum(cosine, s, diffuseFactor, highlightFactor, lampWeight);
    ASSERT_TRUE(Within(v, working, 128)) << cosine << " " << s;
  };
  for (int k = 0; k < 300000; ++k) {
    const Real s = Real(std::exp2(-8 * unit(random)));
    check(Real(unit(random)), s);
    check(0, s);
    check(Real(std::exp2(-30 * unit(random))), std::nextafter(Real(1), Real(0)));
  }
  for (const Real s : {1.0f, 0x1p-8f, 0.5f, 0.999f}) check(0.25f, s);
  EXPECT_GT(vouched, 600000);
  Real term;
  for (const auto& [cosine, s] : std::vector<std::pair<Real, Real>>{
           {-0.5f, 0.9f}, {0.5f, 0x1p-9f}, {0.5f, 1.5f}, {0.5f, 0}, {std::nanf(""), 0.9f}, {0.5f, std::nanf("")}}) {
    EXPECT_FALSE(in_double::LampHighlight(cosine, s, diffuseFactor, highlightFactor, lampWeight, term))
        << cosine << " " << s;
  }
}

// The texture column for every spin, over longitudes up to 2pi and at the
// quarter turns, and the scaled blend over weights, texel blends and
// values: zeros, signs, a weight of 0 or 1, and the range's ends.
TEST(StepsInDouble, TextureStepsRoundAsTheWorkingSteps) {
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> unit(0, 1);
  int vouched = 0;
  for (int k = 0; k < 400000; ++k) {
    const int spin = k % 127;
    Real angle = Real(unit(random) * 2 * std::numbers::pi);
    if (k % 16 == 0) angle = std::nextafter(Real(std::numbers::pi / 2 * (k / 16 % 5)), Real(k % 32 ? 0 : 9));
    Real column;
    if (!TextureInDouble::Column(angle, spin, column)) continue;
    ++vouched;
    const X working = X(angle) * columnsPerRadian + spin;
    ASSERT_EQ(Bits(column), Bits(Real(working))) << angle << " " << spin;
    ASSERT_TRUE(Within(double(angle) * columnsPerRadian + spin, working, 32)) << angle << " " << spin;
  }
  EXPECT_GT(vouched, 399000);

  vouched = 0;
  const auto scaled = [&](Real fu, Real a, Real b, Real value, int divisor) {
    Real got;
    if (!TextureInDouble::Scaled(fu, a, b, value, divisor, got)) return false;
    const X working = Blend({fu, a, b}) * value / divisor;
    EXPECT_EQ(Bits(got), Bits(Real(working))) << fu << " " << a << " " << b << " " << value;
    const double q = ((1 - double(fu)) * a + double(b) * fu) * value / divisor;
    EXPECT_TRUE(q == 0 || Within(q, working, 32)) << fu << " " << a << " " << b << " " << value;
    return true;
  };
  for (int k = 0; k < 400000; ++k) {
    const Real fu = Real(k % 64 == 0 ? std::exp2(-40 * unit(random)) : unit(random));
    const Real a = Real(k % 50 == 1 ? 0 : 255 * unit(random)), b = Real(k % 50 == 2 ? 0 : 255 * unit(random));
    const Real value = Real(k % 50 == 3 ? 0 : 300 * unit(random) - (k % 50 == 4 ? 300 : 0));
    vouched += scaled(fu, a, b, value, k % 2 ? pixelTextureDivisor : bounceTextureDivisor);
  }
  EXPECT_GT(vouched, 399000);
  const Real inf = std::numeric_limits<Real>::infinity(), nan = std::numeric_limits<Real>::quiet_NaN();
  EXPECT_TRUE(scaled(0, 0, 7, -5, 80));  // -0, as the working steps give it
  EXPECT_TRUE(scaled(1, 7, 0, 5, 80));
  EXPECT_TRUE(scaled(0.5f, -0.0f, -0.0f, 5, 80));
  for (const auto& [fu, a, b, value] : std::vector<std::tuple<Real, Real, Real, Real>>{
           {0.5f, -1, 2, 3}, {1.5f, 1, 2, 3}, {-0.0f, 1, 2, 3}, {nan, 1, 2, 3}, {0.5f, 1, 2, inf},
           {0.5f, 0, 0, inf}, {0.5f, 1, 2, nan}, {0.5f, 255, 255, 3e38f}, {0.5f, 1e-30f, 0, 1e-30f}}) {
    if (scaled(fu, a, b, value, 80)) {
      EXPECT_TRUE(fu == 0) << fu << " " << a << " " << value;
    }
  }
}

// The steps of one or two roundings: the hit's normal and mirror, the
// mirror's share, a texel row and the row blends, over random draws and
// exact zeros (p = c, k n = v, a texel row of zeros), signs, zero and
// infinite divisors, and texels below zero, which are left to the working
// steps.
TEST(StepsInDouble, SingleStepsRoundAsTheWorkingSteps) {
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> texel(0, 255);
  const Real inf = std::numeric_limits<Real>::infinity();
  int vouched = 0, tried = 0;
  const auto same = [&](bool ok, Real got, const X& working) {
    ++tried;
    if (!ok) return;
    ++vouched;
    ASSERT_EQ(Bits(got), Bits(Real(working)));
  };
  for (int k = 0; k < 300000; ++k) {
    const Real p = Real(300 * unit(random)), c = k % 97 == 0 ? p : Real(p + 40 * unit(random));
    const Real r = k % 101 == 0 ? 0 : k % 103 == 0 ? inf : Real(1 + 60 * std::fabs(unit(random)));
    Real f = 0;
    bool ok = in_double::OffsetOver(p, c, r, f);
    same(ok, f, (X(p) - c) / r);
    const Real n = Real(unit(random)), v = k % 89 == 0 ? n : Real(unit(random));
    const Real twice = k % 89 == 0 ? 1 : Real(2 * unit(random));
    ok = in_double::ProductLess(twice, n, v, f);
    same(ok, f, X(twice) * n - v);
    const Real shown = Real(255 * std::fabs(unit(random))), base = k % 83 == 0 ? -shown * mirrorWeight : Real(255 * unit(random));
    ok = in_double::ProductPlus(shown, mirrorWeight, base, f);
    same(ok, f, X(shown) * mirrorWeight + base);
    const Real fv = Real(k % 50 == 0 ? 0 : k % 50 == 1 ? 1 : std::fabs(unit(random)));
    const int t00 = k % 40 == 0 ? 0 : texel(random), t01 = k % 40 == 0 ? 0 : texel(random);
    const int t10 = k % 60 == 0 ? -texel(random) : texel(random), t11 = texel(random);
    Real a, b;
    if (TextureInDouble::Rows(fv, t00, t01, t10, t11, a, b)) {
      ASSERT_GE(t10, 0);
      ASSERT_EQ(Bits(a), Bits(Real((1 - X(fv)) * X(t00) + X(t01) * fv))) << fv << " " << t00 << " " << t01;
      ASSERT_EQ(Bits(b), Bits(Real((1 - X(fv)) * X(t10) + X(t11) * fv))) << fv << " " << t10 << " " << t11;
    }
    const Real ny = k % 70 == 0 ? 1 : Real(unit(random));
    ok = TextureInDouble::Row(ny, f);
    same(ok, f, 63 - X(63.0f) * ny);
  }
  // 1549 (10831 2^-24) = 1 + 3 2^-24, halfway between two floats; 2^-58
  // less rounds to it in double, whose float rounds up to the even one,
  // and to 64 bits below it, whose float is the lower one.
  for (const Real sign : {1.0f, -1.0f}) {
    const Real k = sign * 1549, n = 10831 * 0x1p-24f, v = sign * 0x1p-58f;
    Real f = 0;
    bool ok = in_double::ProductLess(k, n, v, f);
    same(ok, f, X(k) * n - v);
    ok = in_double::ProductPlus(k, n, -v, f);
    same(ok, f, X(k) * n + -v);
  }
  EXPECT_GT(vouched, tried * 9 / 10);
}

// ClearOfFloatHalfway's margin for each width the kernels use.
template <uint32_t units>
void ExpectMargin() {
  using orbeline::ClearOfFloatHalfway;
  const auto rounds = [](long double v) { return std::bit_cast<uint32_t>(float(v)); };
  for (const float f : {1.0f, 1.5f, 3.1415927f, std::nextafter(2.0f, 0.0f), 0x1p-125f, 3e38f}) {
    const double halfway = (double(f) + double(std::nextafter(f, std::numeric_limits<float>::infinity()))) / 2;
    int clear = 0;
    for (int m = -int(3 * units); m <= int(3 * units); ++m) {
      const double v = halfway + m * (std::nextafter(halfway, 1e300) - halfway);
      if (!ClearOfFloatHalfway<units>(v)) {
        ASSERT_LE(std::abs(m), int(units)) << f;
        continue;
      }
      ++clear;
      ASSERT_GT(std::abs(m), int(units)) << f;
      for (const long double e : {-0x1p-53L * units, 0x1p-53L * units}) {
        ASSERT_EQ(rounds((long double)v * (1 + e)), rounds(v)) << f << " " << m;
      }
    }
    EXPECT_GT(clear, 0) << f;
  }
}
TEST(StepsInDouble, ClearOfFloatHalfwayHoldsEachMargin) {
  ExpectMargin<32>();
  ExpectMargin<128>();
}

}  // namespace
}  // namespace orbeline
