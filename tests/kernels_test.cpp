// Vector kernels, column roundings, the root solver, numeric conversions,
// the random generator, the palette ramp and the scene set-up.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <tuple>

#include "scene/scene.h"
#include "geometry/sphere_roots.h"
#include "geometry/vector_ops.h"
#include "palette/ramp_palette.h"
#include "base/fault.h"
#include "arith/numeric.h"
#include "arith/random.h"

namespace orbeline {
namespace {

void ExpectVector(const Vector& v, float x, float y, float z) {
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);
  EXPECT_EQ(v.z, z);
}

// The message of the Fault that f throws, or "" when it throws none.
template <typename F>
std::string FaultOf(F f) {
  try {
    f();
  } catch (const Fault& e) {
    return e.what();
  }
  return "";
}

// ---- Cross, Normalize, DominantAxis ---------------------------------------

TEST(Cross, UnitAxesParallelAndZeroVectors) {
  Vector out;
  Cross({1, 0, 0}, {0, 1, 0}, out);
  ExpectVector(out, 0, 0, 1);
  Cross({0, 1, 0}, {1, 0, 0}, out);
  ExpectVector(out, 0, 0, -1);
  Cross({1, 2, 3}, {4, 5, 6}, out);
  ExpectVector(out, -3, 6, -3);
  Cross({4, 5, 6}, {1, 2, 3}, out);
  ExpectVector(out, 3, -6, 3);
  Cross({1, 2, 3}, {-2, -4, -6}, out);
  ExpectVector(out, 0, 0, 0);
  Cross({0, 0, 0}, {7, 8, 9}, out);
  ExpectVector(out, 0, 0, 0);
}

// Each component is one expression rounded once: (1 + 2^-12)^2 - 1 keeps its
// 2^-24 term, which a float product would round away.
TEST(Cross, ComponentIsRoundedOnceAtTheEnd) {
  const float e = 1 + 0x1p-12f;
  Vector out;
  Cross({0, e, 1}, {0, 1, e}, out);
  EXPECT_EQ(out.x, 0x1p-11f + 0x1p-24f);
}

TEST(Normalize, ZeroVectorOfEitherSignBecomesPositiveZero) {
  for (float zero : {0.0f, -0.0f}) {
    float x = zero, y = zero, z = zero;
    Normalize(x, y, z);
    EXPECT_EQ(x, 0);
    EXPECT_FALSE(std::signbit(x) || std::signbit(y) || std::signbit(z));
  }
}

TEST(Normalize, ScalesToUnitLength) {
  float x = 3, y = 0, z = 4;
  Normalize(x, y, z);
  EXPECT_EQ(x, 0.6f);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(z, 0.8f);
  x = 0, y = -160, z = 0;
  Normalize(x, y, z);
  EXPECT_EQ(y, -1);
}

// No small-length tolerance: tiny vectors, subnormal ones included, are
// normalised (their squares do not underflow at the working precision).
TEST(Normalize, TinyVectorsAreStillNormalised) {
  for (float tiny : {1e-30f, 1e-45f}) {
    float x = tiny, y = 0, z = 0;
    Normalize(x, y, z);
    EXPECT_EQ(x, 1) << tiny;
  }
}

TEST(DominantAxis, LargestMagnitudeTiesToTheLowerAxis) {
  const std::tuple<Vector, float> cases[] = {
      {{0, 0, 0}, 1}, {{1, -1, 0}, 1},   {{0, 2, -2}, 2},   {{1, -1, 3}, 3},
      {{0, -160, 79}, 2}, {{-5, 1, 4}, 1}, {{2, 2, 2}, 1}, {{0, 0, -1e-30f}, 3},
  };
  for (const auto& [v, axis] : cases) {
    EXPECT_EQ(DominantAxis(v), axis) << v.x << " " << v.y << " " << v.z;
  }
}

// ---- RoundUp, RoundDown ---------------------------------------------------

TEST(RoundUp, CeilingOfFractionsWholeNumbersToTheEvenNeighbour) {
  const std::tuple<float, int> cases[] = {
      {3.2f, 4},  {3.5f, 4},   {4.0f, 4},   {3.0f, 4},   {0.0f, 0},  {-1.5f, -1},
      {-2.0f, -2}, {-3.0f, -2}, {-0.3f, 0}, {319.0f, 320}, {320.0f, 320}, {125.919f, 126},
  };
  for (const auto& [x, expected] : cases) EXPECT_EQ(RoundUp(x), expected) << x;
}

TEST(RoundDown, FloorButAHairBelowAWholeNumberCountsAsIt) {
  const float threshold = 1 - 17 * 0x1p-24f;  // fraction where the tie falls
  const std::tuple<float, int> cases[] = {
      {4.0f, 4},       {4.7f, 4},  {4.9999f, 4},  {4.9999995f, 5}, {-0.3f, -1},
      {-1.0f, -1},     {319.2f, 319}, {threshold, 0},            // tie: to even 0
      {threshold + 0x1p-24f, 1}, {threshold - 0x1p-24f, 0},
  };
  for (const auto& [x, expected] : cases) EXPECT_EQ(RoundDown(x), expected) << x;
}

// ---- SphereRoots ----------------------------------------------------------

struct RootsCase {
  const char* what;
  float b, c;
  int result;
  float bOut, cOut;
};

TEST(SphereRoots, Cases) {
  const float nearAbove = std::nextafter(0.0025f, 1.0f);
  // b, c with b^2 - 4c exactly 0.01f.
  const float grazeB = 0.0625f;
  const float grazeC = float((0.00390625L - 0.01f) / 4);
  ASSERT_EQ(X(grazeB) * grazeB - 4 * X(grazeC), X(0.01f));
  const RootsCase cases[] = {
      {"ray from z -10 through a unit sphere", -20, 99, 2, 9, 11},
      {"origin at the centre: near root rejected", 0, -1, 2, 1, 1},
      {"disc exactly 0", 2, 1, 1, -1, 1},
      {"disc exactly 0.01 (graze ahead)", -grazeB, grazeC, 1, 0.03125f, grazeC},
      {"disc exactly 0.01 (graze behind: negative distance)", grazeB, grazeC, 1, -0.03125f, grazeC},
      {"disc just above 0.01: roots +-0.05, both too near", 0, -nearAbove, 0, NAN, NAN},
      {"sphere behind the origin", 20, 99, 0, NAN, NAN},
      {"leaving a surface outwards", 2, 0, 0, NAN, NAN},
      {"entering at a surface: the chord", -2, 0, 2, 2, 2},
      {"disc slightly negative", 2, std::nextafter(1.0f, 2.0f), 0, 2, std::nextafter(1.0f, 2.0f)},
  };
  for (const RootsCase& k : cases) {
    float b = k.b, c = k.c;
    float nearest = k.b;
    EXPECT_EQ(NearestUsableRoot(nearest, k.c), k.result) << k.what;
    EXPECT_EQ(SphereRoots(b, c), k.result) << k.what;
    if (k.result != 0) {
      EXPECT_EQ(nearest, b) << k.what;
    }
    if (!std::isnan(k.bOut)) {
      EXPECT_EQ(b, k.bOut) << k.what;
    }
    if (!std::isnan(k.cOut)) {
      EXPECT_EQ(c, k.cOut) << k.what;
    }
  }
}

// The search for the nearest sphere takes only the usable root, the far
// root only where the near one is not usable: the same verdict and root as
// the full steps, infinities and NaNs too.
TEST(SphereRoots, NearestUsableRootIsTheFullSteps) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> span(-3, 3);
  const float specials[] = {0, 0.1f, -0.2f, INFINITY, -INFINITY, NAN, 1e30f, -1e30f};
  for (int k = 0; k < 200000; ++k) {
    float b = span(random) * (k % 3 == 0 ? 100 : 1), c = span(random) * span(random);
    if (k % 50 == 0) b = specials[k / 50 % 8];
    if (k % 70 == 0) c = specials[k / 70 % 8];
    float fullB = b, fullC = c, nearest = b;
    const int16_t full = SphereRoots(fullB, fullC);
    ASSERT_EQ(NearestUsableRoot(nearest, c), full) << b << " " << c;
    if (full != rootsNone) {
      ASSERT_TRUE(nearest == fullB || (std::isnan(nearest) && std::isnan(fullB))) << b << " " << c;
    }
  }
}

// The first sphere with a usable root within the lamp's distance is the
// blocker the search for the nearest root finds, and there is one exactly
// where that search finds its best root within the distance: roots on,
// above and below the distance and the bound, ties, infinities and NaNs,
// spheres left out or known to give no root.
TEST(SphereRoots, FirstRootWithinIsTheNearestSearchsBlocker) {
  struct GivenRoots {  // c: 1 for a usable root b, 0 for none
    static int16_t UsableRoot(Real&, Real c) { return c != 0 ? rootsCross : rootsNone; }
  };
  const float values[] = {0.5f, 1, 2, 2, 3, 9.9e9f, 1e10f, INFINITY, -1, NAN};
  std::mt19937 random(12);
  for (int k = 0; k < 200000; ++k) {
    float roots[sphereCount];
    bool usable[sphereCount], known[sphereCount];
    for (int i = 0; i < sphereCount; ++i) {
      roots[i] = values[random() % 10], usable[i] = random() % 4 != 0, known[i] = random() % 5 == 0;
    }
    const unsigned tried = unsigned(random() % 8);
    const float within = values[random() % 10], bound = k % 2 ? 9.9e9f : values[random() % 10];
    const auto quadratic = [&](int i, Real& b, Real& c) {
      if (known[i]) return false;
      b = roots[i], c = usable[i] ? 1.0f : 0.0f;
      return true;
    };
    float nearest = bound;
    const int best = NearestRoot<GivenRoots>(tried, quadratic, nearest, within);
    const bool blocked = best >= 0 && within >= nearest;
    const int first = FirstRootWithin<GivenRoots>(tried, quadratic, bound, within);
    ASSERT_EQ(first >= 0, blocked) << k;
    if (blocked) {
      ASSERT_EQ(first, best) << k;
    }
  }
}

// A near root of exactly 0.1 is not usable, so the far root is reported;
// one float above 0.1 it is.
TEST(SphereRoots, NearRootOfExactlyOneTenthIsRejected) {
  // Near root as the solver forms it from b and c.
  auto nearRoot = [](float b, float c) {
    const float s = float(sqrtl(float(X(b) * b - 4 * X(c))));
    return float((-X(b) - s) * 0.5f);
  };
  // Steps b and c until the near root is exactly the value wanted. With b
  // near -0.35 the roots lie near 0.1 and 0.25 (a crossing, not a graze), on
  // grids fine enough to land on 0.1 exactly.
  auto find = [&](float wanted, float& b, float& c) {
    for (b = -0.35f; b > -0.36f; b = std::nextafter(b, -1.0f)) {
      c = float(X(wanted) * (-X(b) - wanted));
      for (int i = 0; i < 64; ++i) c = std::nextafter(c, -1.0f);
      for (int i = 0; i < 128; ++i, c = std::nextafter(c, 1.0f)) {
        if (nearRoot(b, c) == wanted) return true;
      }
    }
    return false;
  };
  float b, c;
  ASSERT_TRUE(find(0.1f, b, c));
  float bb = b, cc = c;
  EXPECT_EQ(SphereRoots(bb, cc), 2);
  EXPECT_EQ(bb, cc);
  EXPECT_GT(bb, 0.24f);

  const float aboveTenth = std::nextafter(0.1f, 1.0f);
  ASSERT_TRUE(find(aboveTenth, b, c));
  bb = b, cc = c;
  EXPECT_EQ(SphereRoots(bb, cc), 2);
  EXPECT_EQ(bb, aboveTenth);
}

// ---- Numeric conversions and arithmetic faults ----------------------------

TEST(RoundToInteger, NearestWithHalvesToEven) {
  const std::tuple<X, int> cases[] = {
      {2.5L, 2},        {3.5L, 4},         {-0.5L, 0},        {-2.5L, -2},     {-3.5L, -4},
      {0.49999997L, 0}, {32767.4L, 32767}, {-32768.4L, -32768}, {-32768.5L, -32768},
  };
  for (const auto& [v, expected] : cases) EXPECT_EQ(RoundToInteger(v), expected) << double(v);
}

TEST(RoundToInteger, OutOfRangeIsOverflow) {
  for (X v : {X(32767.6L), X(32767.5L), X(-32768.6L), X(1e10L), X(INFINITY), -X(INFINITY)}) {
    EXPECT_EQ(FaultOf([&] { RoundToInteger(v); }), "Overflow") << double(v);
  }
}

TEST(RoundToLong, NearestWithHalvesToEvenAndOverflowOutside32Bits) {
  EXPECT_EQ(RoundToLong(2.5L), 2);
  EXPECT_EQ(RoundToLong(-3.5L), -4);
  EXPECT_EQ(RoundToLong(70000.5L), 70000);
  EXPECT_EQ(RoundToLong(2147483647.4L), 2147483647);
  EXPECT_EQ(RoundToLong(-2147483648.5L), -2147483647 - 1);
  for (X v : {X(2147483647.5L), X(-2147483648.6L), X(1e12L)}) {
    EXPECT_EQ(FaultOf([&] { RoundToLong(v); }), "Overflow") << double(v);
  }
}

TEST(Floor, LargestWholeNumberNotAbove) {
  EXPECT_EQ(Floor(-0.5L), -1);
  EXPECT_EQ(Floor(2.0L), 2);
  EXPECT_EQ(Floor(255.7L), 255);
}

// The texture's column and row: the low 16 bits of the 32-bit floor, and
// the lowest 32-bit integer's (0, or -1 after the step down) beyond 32 bits
// and for a NaN, on every CPU. A mirror ray between two tiny spheres meets
// rows near 2.4e9.
TEST(FloorToInt, Low16BitsOfThe32BitFloorOnEveryMachine) {
  const std::tuple<float, int> cases[] = {
      {2.5f, 2},           {-2.5f, -3},         {-0.0f, 0},           {-1e-30f, -1},
      {127.99f, 127},      {-32768.5f, 32767},  {40000.5f, -25536},   {2147483520.0f, -128},
      {0x1.1dac28p31f, 0}, {0x1p31f, 0},        {-0x1p31f, 0},        {-3e9f, -1},
      {1e30f, 0},          {INFINITY, 0},       {-INFINITY, -1},      {NAN, 0},
  };
  for (const auto& [v, expected] : cases) {
    EXPECT_EQ(FloorToInt(v), expected) << v;
    // The truncation alone where v is not below 0.
    if (!(v < 0)) {
      EXPECT_EQ(FloorOfNonNegative(v), expected) << v;
    }
  }
}

TEST(CheckArithmetic, RealOverflowAndDivisionByZeroAreFaults) {
  ClearArithmetic();
  volatile float big = 3e38f, ten = 10, zero = 0, one = 1, tiny = 1e-30f;
  volatile float result = one / 3 + tiny * tiny;  // inexact and underflow only
  EXPECT_EQ(FaultOf([] { CheckArithmetic("test"); }), "");

  result = big * ten;
  EXPECT_EQ(FaultOf([] { CheckArithmetic("test"); }), "Overflow");
  EXPECT_EQ(FaultOf([] { CheckArithmetic("test"); }), "") << "the flags are cleared";

  result = one / zero;
  EXPECT_EQ(FaultOf([] { CheckArithmetic("test"); }), "Division by zero");
  EXPECT_EQ(FaultOf([] { CheckArithmetic("test"); }), "");
  (void)result;
}

TEST(CheckArithmetic, FaultNamesWhereItArose) {
  ClearArithmetic();
  volatile float zero = 0;
  volatile float result = 1 / zero;
  (void)result;
  try {
    CheckArithmetic("PlaceSpheres");
    FAIL();
  } catch (const Fault& e) {
    EXPECT_EQ(e.where, "PlaceSpheres");
  }
}

// ---- Random ---------------------------------------------------------------

constexpr uint64_t multiplier = 6364136223846793005ULL, increment = 1442695040888963407ULL;

uint64_t BitsOf(double seed) {
  uint64_t bits;
  std::memcpy(&bits, &seed, sizeof bits);
  return bits;
}

TEST(Random, SequenceFromTheSeedsBitPattern) {
  for (double seed : {1.0, 0.1, 0.0, 45296.78}) {
    Random random(seed);
    uint64_t state = BitsOf(seed);
    for (int i = 0; i < 10; ++i) {
      state = state * multiplier + increment;
      EXPECT_EQ(random(), float(double(state >> 40) / 16777216.0)) << seed << " draw " << i;
    }
  }
  // Seed 1: state 0x3FF0000000000000; first draw 0x3FF0000000000000 * a + c.
  Random one(1);
  EXPECT_EQ(one(), float(((0x3FF0000000000000ULL * multiplier + increment) >> 40) * 0x1p-24));
}

TEST(Random, ReseedRestartsAndDrawsStayInUnitRangeOnA24BitGrid) {
  Random random(7);
  float first[5];
  for (float& v : first) v = random();
  random.SeedRandom(7);
  for (float v : first) EXPECT_EQ(random(), v);
  for (int i = 0; i < 100000; ++i) {
    const float v = random();
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 1);
    ASSERT_EQ(v * 0x1p24f, std::floor(v * 0x1p24f));
  }
}

// ---- Palette --------------------------------------------------------------

TEST(Palette, SelectedEntries) {
  const Palette palette = SetRampPalette();
  const int table[][4] = {
      {0, 0, 0, 0},       {1, 0, 0, 0},       {2, 0, 0, 0},       {3, 1, 1, 1},
      {4, 1, 1, 1},       {10, 2, 3, 2},      {64, 16, 17, 15},   {128, 32, 35, 30},
      {200, 50, 54, 47},  {235, 58, 63, 55},  {236, 58, 63, 55},  {255, 63, 63, 59},
  };
  for (const auto& [i, r, g, b] : table) {
    EXPECT_EQ(palette[i].red, r) << i;
    EXPECT_EQ(palette[i].green, g) << i;
    EXPECT_EQ(palette[i].blue, b) << i;
  }
}

TEST(Palette, MonotoneWithinSixBitsAndGreenHeldAt63) {
  const Palette palette = SetRampPalette();
  std::set<std::tuple<int, int, int>> distinct;
  int maxRed = 0, maxGreen = 0, maxBlue = 0;
  for (int i = 0; i < 256; ++i) {
    const Rgb& c = palette[i];
    distinct.insert({c.red, c.green, c.blue});
    maxRed = std::max<int>(maxRed, c.red);
    maxGreen = std::max<int>(maxGreen, c.green);
    maxBlue = std::max<int>(maxBlue, c.blue);
    if (i > 0) {
      EXPECT_GE(c.red, palette[i - 1].red) << i;
      EXPECT_GE(c.green, palette[i - 1].green) << i;
      EXPECT_GE(c.blue, palette[i - 1].blue) << i;
    }
    EXPECT_EQ(c.green == 63, i >= 232) << i;
  }
  EXPECT_EQ(distinct.size(), 133u);
  EXPECT_EQ(maxRed, 63);
  EXPECT_EQ(maxGreen, 63);
  EXPECT_EQ(maxBlue, 59);
}

// The 6-bit levels of every entry at 8 bits (v * 255 / 63, rounded), as
// screens and image files take them.
TEST(Palette, EightBitColours) {
  const Palette palette = SetRampPalette();
  const EightBitPalette colours = EightBitColours(palette);
  const int table[][4] = {{0, 0, 0, 0}, {3, 4, 4, 4}, {10, 8, 12, 8}, {200, 202, 219, 190}, {255, 255, 255, 239}};
  for (const auto& [i, r, g, b] : table) {
    EXPECT_EQ((std::vector<int>{colours[i].red, colours[i].green, colours[i].blue}), (std::vector<int>{r, g, b}))
        << i;
  }
  EXPECT_EQ(PackedRgb(colours[200]), 0xCADBBEu);
}

// ---- Scene set-up ---------------------------------------------------------

TEST(SetUpScene, LightsAndFloor) {
  Scene scene{};
  SetUpScene(scene);
  ExpectVector(scene.lights[0].position, 140, 110, -160);
  ExpectVector(scene.lights[1].position, 300, -80, -160);
  ExpectVector(scene.floorPlane.normal, 0.8f, 1, 0);
  EXPECT_EQ(scene.floorPlane.offset, 150);
  EXPECT_EQ(scene.floorPlane.eyeTerm, 378);
}

TEST(PlaceSpheres, RangesAndDerivedFieldsOverManyDraws) {
  Random random(3.25);
  Scene scene{};
  std::set<int> textures, spins;
  for (int n = 0; n < 5000; ++n) {
    PlaceSpheres(scene, random);
    for (int i = 0; i < sphereCount; ++i) {
      const Sphere& s = scene.spheres[i];
      ASSERT_GE(s.centre.x, -100);
      ASSERT_LT(s.centre.x, 540);
      ASSERT_GE(s.centre.y, 0);
      ASSERT_LT(s.centre.y, 400);
      ASSERT_EQ(s.centre.z, 80 + 100 * i);
      ASSERT_GE(s.radius, 30);
      ASSERT_LT(s.radius, 130);
      ASSERT_GE(s.spin, 0);
      ASSERT_LE(s.spin, 126);
      ASSERT_GE(s.texture, -1);
      ASSERT_LE(s.texture, 1);
      spins.insert(s.spin);
      textures.insert(s.texture);

      ASSERT_EQ(s.radiusSq, float(X(s.radius) * s.radius));
      ASSERT_EQ(s.toEye.x, float(X(160) - s.centre.x));
      ASSERT_EQ(s.toEye.y, float(X(100) - s.centre.y));
      ASSERT_EQ(s.toEye.z, -240 - 100 * i);
      const X t2 = (X(s.toEye.x) * s.toEye.x + X(s.toEye.y) * s.toEye.y) +
                   (X(s.toEye.z) * s.toEye.z - X(s.radius) * s.radius);
      ASSERT_EQ(s.eyeTerm, float(t2));
      ASSERT_GE(s.eyeTerm, 40700);
      ASSERT_GT(s.centre.z - s.radius, -160) << "no sphere reaches the eye's depth";
    }
  }
  EXPECT_EQ(spins.size(), 127u);
  EXPECT_EQ(textures.size(), 3u);
}

// A seed whose k-th draw (1-based) has the top 24 bits wanted, found by
// running the generator backwards from a chosen state.
double SeedGivingDraw(int k, uint32_t top24) {
  uint64_t inverse = multiplier;  // Newton's iteration for the inverse mod 2^64
  for (int i = 0; i < 6; ++i) inverse *= 2 - multiplier * inverse;
  for (uint64_t low = 0;; low += 0x9E3779B97F4AULL) {
    uint64_t state = (uint64_t(top24) << 40) | (low & 0xFFFFFFFFFFULL);
    for (int i = 0; i < k; ++i) state = (state - increment) * inverse;
    double seed;
    std::memcpy(&seed, &state, sizeof seed);
    if (std::isfinite(seed)) return seed;
  }
}

// Each field takes its own draw, in the order x, y, radius, spin, texture;
// the extreme draws and the windows where 2.9999 differs from 3 are checked.
TEST(PlaceSpheres, EachFieldFromItsDrawAtTheExtremes) {
  constexpr uint32_t top = (1u << 24) - 1;
  struct Case {
    int draw;
    uint32_t value;
    float Sphere::*real;
    int16_t Sphere::*whole;
    float expected;
  };
  const Case cases[] = {
      {1, 0, nullptr, nullptr, -100},
      {1, top, nullptr, nullptr, 539.99994f},
      {2, top, nullptr, nullptr, 399.99997f},
      {3, 0, &Sphere::radius, nullptr, 30},
      // 129.99999404 at the working precision, which stores as 130.
      {3, top, &Sphere::radius, nullptr, 130},
      {4, 0, nullptr, &Sphere::spin, 0},
      {4, top, nullptr, &Sphere::spin, 126},
      {5, 0, nullptr, &Sphere::texture, -1},
      {5, top, nullptr, &Sphere::texture, 1},
      {5, 5592406, nullptr, &Sphere::texture, -1},   // u * 3 = 1.0000001, u * 2.9999 < 1
      {5, 11184811, nullptr, &Sphere::texture, 0},   // u * 3 = 2.0000001, u * 2.9999 < 2
  };
  for (const Case& k : cases) {
    Random random(SeedGivingDraw(k.draw, k.value));
    Random check = random;
    for (int i = 1; i < k.draw; ++i) check();
    ASSERT_EQ(check(), float(k.value * 0x1p-24));

    Scene scene{};
    PlaceSpheres(scene, random);
    const Sphere& s = scene.spheres[0];
    float got = k.real ? s.*k.real : k.whole ? float(s.*k.whole) : k.draw == 1 ? s.centre.x : s.centre.y;
    EXPECT_EQ(got, k.expected) << "draw " << k.draw << " value " << k.value;
  }
}

}  // namespace
}  // namespace orbeline
