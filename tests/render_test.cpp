// Row tables, sphere row spans, lighting, the mirror tracer, texture
// sampling and the pixel steps of the renderer's rows.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "arith/random.h"
#include "base/fault.h"
#include "demo_world.h"
#include "geometry/sphere_roots.h"
#include "geometry/vector_ops.h"
#include "reference/exhaustive.h"
#include "reference/renderer.h"
#include "render/camera.h"
#include "render/floor.h"
#include "render/lighting.h"
#include "render/pixel_cache.h"
#include "render/reflection.h"
#include "render/row.h"
#include "render/row_span.h"
#include "texture/sample_texture.h"

namespace orbeline {
namespace {

constexpr long double pi = 3.14159265358979323846L;

// Far from everything the tests look at: no ray, shadow or mirror meets it.
void Park(Sphere& s) {
  s = {};
  s.centre = {1e4f, 1e4f, 1e4f};
  s.radius = 1;
  s.texture = -1;
  DeriveSphere(s);
}

void Place(Sphere& s, Vector centre, float radius, int texture = -1, int spin = 0) {
  s = {};
  s.centre = centre;
  s.radius = radius;
  s.texture = int16_t(texture);
  s.spin = int16_t(spin);
  DeriveSphere(s);
}

// Row tables, the lights and floor of the demo, and three parked spheres.
std::unique_ptr<World> MakeWorld() {
  auto world = std::make_unique<World>();
  test::PrepareWorld(*world);
  for (Sphere& s : world->scene.spheres) Park(s);
  return world;
}

// One of the variants a parameterised test runs, shown by its name.
template <class Fn>
struct Variant {
  const char* name;
  Fn run;
  friend std::ostream& operator<<(std::ostream& out, const Variant& v) { return out << v.name; }
};
constexpr auto VariantName = [](const auto& info) { return std::string(info.param.name); };

void ExpectVector(const Vector& v, float x, float y, float z, const char* what = "") {
  EXPECT_EQ(v.x, x) << what;
  EXPECT_EQ(v.y, y) << what;
  EXPECT_EQ(v.z, z) << what;
}

// ---- Row tables -----------------------------------------------------------

TEST(RowTables, SquareTable) {
  auto world = MakeWorld();
  const RowTables& t = world->tables;
  EXPECT_EQ(t.squareTable(-160), 25600);
  EXPECT_EQ(t.squareTable(160), 25600);
  EXPECT_EQ(t.squareTable(0), 0);
  EXPECT_EQ(t.squareTable(-7), 49);
  for (int i = -160; i <= 160; ++i) ASSERT_EQ(t.squareTable(i), i * i);
}

TEST(RowTables, QuotedRows) {
  auto world = MakeWorld();
  const RowTables& t = world->tables;
  ExpectVector(t.rowNormals[100], 0, -1, 0, "row 100");
  EXPECT_EQ(t.rowOffsets[100], 100);
  struct Row {
    int r;
    float y, z, offset, offsetTolerance;
  };
  for (const Row& k : {Row{0, -0.847998f, -0.529999f, 0, 1e-5f},
                       Row{20, -0.894427f, -0.447214f, 17.8885f, 1e-4f},
                       Row{179, -0.896658f, 0.442725f, 160.5017f, 1e-4f}}) {
    EXPECT_EQ(t.rowNormals[k.r].x, 0) << k.r;
    EXPECT_NEAR(t.rowNormals[k.r].y, k.y, 1e-6) << k.r;
    EXPECT_NEAR(t.rowNormals[k.r].z, k.z, 1e-6) << k.r;
    EXPECT_NEAR(t.rowOffsets[k.r], k.offset, k.offsetTolerance) << k.r;
  }
}

// Every row plane holds the eye and both ends of its row, has the points
// just below the row on its positive side, and is dominated by its y axis.
TEST(RowTables, EveryRowPlaneHoldsTheEyeAndItsRow) {
  auto world = MakeWorld();
  const RowTables& t = world->tables;
  for (int r = 0; r < screenHeight; ++r) {
    const Vector& n = t.rowNormals[r];
    auto distance = [&](Vector p) { return double(Dot(n, p) + t.rowOffsets[r]); };
    ASSERT_EQ(n.x, 0) << r;
    ASSERT_LT(n.y, 0) << r;
    ASSERT_NEAR(double(Dot(n, n)), 1, 1e-6) << r;
    ASSERT_NEAR(distance(eye), 0, 1e-4) << r;
    ASSERT_NEAR(distance({0, float(r), 0}), 0, 1e-4) << r;
    ASSERT_NEAR(distance({319, float(r), 0}), 0, 1e-4) << r;
    ASSERT_GT(distance({160, float(r - 1), 0}), 0) << r;
    ASSERT_EQ(DominantAxis(n), 2) << r;
  }
}

// ---- Sphere row spans -----------------------------------------------------

constexpr RowSpan untouched{99, 1234, -1234};

// ComputeRowSpan with the arguments the renderer passes for row r.
RowSpan SpanOf(const World& world, Vector centre, float radius, int r, RowSpan span = untouched) {
  Sphere s;
  Place(s, centre, radius);
  const Vector rowNormal = world.tables.rowNormals[r];
  const float rowOffset = world.tables.rowOffsets[r];
  ComputeRowSpan(s, rowNormal, rowOffset, Vector{0, float(r), 0}, Vector{1, 0, 0}, span);
  return span;
}

TEST(ComputeRowSpan, Cases) {
  auto world = MakeWorld();
  struct Case {
    Vector centre;
    float radius;
    int row;
    int16_t state, first = 0, last = 0;  // columns checked for spanPartial only
  };
  const Case cases[] = {
      {{160, 100, 80}, 50, 100, spanPartial, 126, 194},
      {{160, 100, 80}, 50, 99, spanPartial, 126, 194},
      {{160, 100, 80}, 50, 101, spanPartial, 126, 194},
      {{160, 100, 80}, 50, 66, spanPartial, 158, 162},
      {{160, 100, 80}, 50, 134, spanPartial, 158, 162},
      {{160, 100, 80}, 50, 65, spanNone},
      {{160, 100, 80}, 50, 50, spanNone},
      {{160, 100, 80}, 50, 135, spanPassed},
      {{160, 100, 80}, 50, 140, spanPassed},
      {{160, 100, 80}, 30, 100, spanPartial, 140, 180},
      {{-100, 100, 80}, 130, 100, spanPartial, 0, 82},     // first clipped from -253
      {{540, 300, 280}, 130, 160, spanPartial, 245, 319},  // last clipped from 364
      {{160, 100, 200}, 300, 100, spanWhole},              // clipped to the whole row
      {{700, 100, 80}, 50, 100, spanNone},                 // 451..621, right of the screen
      {{-400, 100, 80}, 50, 100, spanNone},                // last column -143
      {{-71.75f, 100, 80}, 0.3f, 100, spanNone},           // 5.222..5.778 holds no column
      // The centre exactly R from the plane (d = -R, then d = +R): a circle of
      // radius 0 projecting to 162, an even whole number, is one column...
      {{163, 150, 80}, 50, 100, spanPartial, 162, 162},
      {{163, 50, 80}, 50, 100, spanPartial, 162, 162},
      // ...and projecting to 161, an odd one, is none (RoundUp gives 162).
      {{161.5f, 150, 80}, 50, 100, spanNone},
  };
  for (const Case& k : cases) {
    const RowSpan span = SpanOf(*world, k.centre, k.radius, k.row);
    SCOPED_TRACE(testing::Message() << "centre (" << k.centre.x << ", " << k.centre.y << ", "
                                    << k.centre.z << ") radius " << k.radius << " row " << k.row);
    EXPECT_EQ(span.state, k.state);
    if (k.state == spanPartial) {
      EXPECT_EQ(span.firstColumn, k.first);
      EXPECT_EQ(span.lastColumn, k.last);
    }
  }
}

// The eye inside the cut circle: every column, and the column fields are
// not written.
TEST(ComputeRowSpan, EyeInsideTheCutCircleLeavesTheColumnsAlone) {
  auto world = MakeWorld();
  const RowSpan span = SpanOf(*world, {160, 100, 0}, 200, 100);
  EXPECT_EQ(span.state, spanWhole);
  EXPECT_EQ(span.firstColumn, untouched.firstColumn);
  EXPECT_EQ(span.lastColumn, untouched.lastColumn);
}

// Once passed, a sphere stays passed, even where a fresh computation would
// answer otherwise; other states last one row.
TEST(RowSpans, PassedIsStickyForTheRestOfTheFrame) {
  auto world = MakeWorld();
  Place(world->scene.spheres[0], {160, 100, 80}, 50);
  Place(world->scene.spheres[1], {160, 100, -400}, 50);  // behind the eye
  ASSERT_EQ(SpanOf(*world, {160, 100, -400}, 50, 20).state, spanPassed);
  ASSERT_EQ(SpanOf(*world, {160, 100, -400}, 50, 179).state, spanNone);

  PassedRows passed;
  FindPassedRows(*world, passed);
  for (int r = firstImageRow; r <= lastImageRow; ++r) {
    RowSpan spans[sphereCount];
    NoEvents uncounted;
    RowSpans(*world, passed, r, spans, uncounted);
    const RowSpan& s0 = spans[0];
    if (r < 66) {
      EXPECT_EQ(s0.state, spanNone) << r;
    } else if (r <= 134) {
      const RowSpan fresh = SpanOf(*world, {160, 100, 80}, 50, r);
      EXPECT_EQ(s0.state, spanPartial) << r;
      EXPECT_EQ(s0.firstColumn, fresh.firstColumn) << r;
      EXPECT_EQ(s0.lastColumn, fresh.lastColumn) << r;
    } else {
      EXPECT_EQ(s0.state, spanPassed) << r;
    }
    EXPECT_EQ(spans[1].state, spanPassed) << r;
    EXPECT_EQ(spans[2].state, spanNone) << r;
  }
}

// ---- Lighting -------------------------------------------------------------

TEST(LightTerm, DiffuseAndHighlightCases) {
  struct Case {
    const char* what;
    Vector toLight, view, normal;
    float expected;
  };
  const float s = 0.99f;
  const float partial = float((powl(s, 82) * 127 + 125) * 0.4L);
  const Case cases[] = {
      {"s exactly 0: the diffuse part alone", {0, 0, -1}, {1, 0, 0}, {0, 0, -1}, 50},
      {"s exactly 1", {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, 100.8f},
      {"s above 1: the same as s = 1", {0, 0, -1}, {0, 0, -2}, {0, 0, -1}, 100.8f},
      {"s between 0 and 1: s^82", {0, 0, -1}, {0, 0, -s}, {0, 0, -1}, partial},
      {"negative cosine is not clamped", {0, 0, 1}, {0, 0, -1}, {0, 0, -1}, -50},
      {"oblique light", {0.6f, 0, -0.8f}, {1, 0, 0}, {0, 0, -1}, 40},
  };
  for (const Case& k : cases) {
    float term = -999;
    LightTerm(k.toLight, k.view, k.normal, term);
    EXPECT_FLOAT_EQ(term, k.expected) << k.what;
  }
  float atOne, aboveOne;
  LightTerm({0, 0, -1}, {0, 0, -1}, {0, 0, -1}, atOne);
  LightTerm({0, 0, -1}, {0, 0, -2}, {0, 0, -1}, aboveOne);
  EXPECT_EQ(atOne, aboveOne);
}

// The renderer's lamp sum before the weight, which leaves out highlights
// that cannot change it, has the very bits of the plain steps' for s on and
// next to 1/2 and cosines on and next to 2^-16, where the highlight does
// count (small cosines, s a little above 1/2), and for random s in (0, 1].
TEST(LampLight, LeftOutHighlightGivesThePlainSum) {
  const auto near = [](std::vector<Real>& values, Real v) {
    Real below = v, above = v;
    for (int i = 0; i < 3; ++i) {
      below = std::nextafter(below, Real(0)), above = std::nextafter(above, Real(2));
      values.insert(values.end(), {below, above});
    }
    values.push_back(v);
  };
  std::vector<Real> cosines = {1, 0.999f, 0.3f, 0x1p-15f, 0x1p-17f, 0x1p-18f, 0x1p-20f, 0x1p-40f, 0,
                               1e-44f, INFINITY};
  near(cosines, 0x1p-16f);
  for (size_t i = 0, n = cosines.size(); i < n; ++i) cosines.push_back(-cosines[i]);
  std::vector<Real> ss = {1e-40f, 1e-10f, 0.25f, 0.55f, 0.6f, 0.75f, 0.99f, 1, 1.5f};
  near(ss, 0.5f);
  std::mt19937 random(22);
  for (int i = 0; i < 2000; ++i) ss.push_back(Real((random() >> 8) + 1) * 0x1p-24f);
  int failures = 0;
  for (Real cosine : cosines) {
    for (Real s : ss) {
      const long double got = (long double)(LampLight(cosine, s)),
                        expected = (long double)(LampLight<reference::Exhaustive>(cosine, s));
      if (!(got == expected && std::signbit(got) == std::signbit(expected))) {
        ADD_FAILURE() << std::hexfloat << "cosine " << cosine << ", s " << s << ": " << got << " against "
                      << expected;
        if (++failures == 5) return;
      }
    }
  }
}

// The renderer's rounding of a pixel's shade gives the plain steps'
// integer, and fails where they fail: halves on both sides of each whole
// number (ties go to the even one), the ends of int16 and just past them,
// floats too large for 32 bits, infinities and a NaN, and random shades.
TEST(ShadeRounding, GivesThePlainStepsInteger) {
  const auto rounded = [](auto round, Real v) -> int32_t {
    try {
      return round(v, "test");
    } catch (const Fault&) {
      return INT32_MIN;  // no shade rounds to it
    }
  };
  std::vector<Real> shades = {0, -0.0f, 0.25f, 0.5f, 1.5f, 2.5f, 127.5f, 254.5f, 255, -0.5f, -1.5f,
                              32766.5f, 32767, 32767.5f, 32768, -32767.5f, -32768, -32768.5f, -32769,
                              0x1p31f, -0x1p31f, 0x1p40f, 1e38f, INFINITY, -INFINITY, NAN};
  for (size_t i = 0, n = shades.size(); i < n; ++i) {
    shades.push_back(std::nextafter(shades[i], INFINITY));
    shades.push_back(std::nextafter(shades[i], -INFINITY));
  }
  std::mt19937 random(3);
  for (int i = 0; i < 2000; ++i) shades.push_back(Real(random() % 600000) / 8 - 10000);
  for (Real v : shades) {
    EXPECT_EQ(rounded(Shortcuts::RoundToInteger, v), rounded(reference::Exhaustive::RoundToInteger, v))
        << std::hexfloat << v;
  }
}

// The renderer's lighting, which skips spheres certainly off the shadow
// ray, and the plain one give the same light, at these edges too.
using IntensityFn = void (*)(const Scene&, const Vector&, const Vector&, const Vector&, float&);
void ProductIntensity(const Scene& scene, const Vector& point, const Vector& view,
                      const Vector& normal, float& intensity) {
  LightIntensity(scene, point, view, normal, intensity);
}
class LightIntensityVariants : public testing::TestWithParam<Variant<IntensityFn>> {};
INSTANTIATE_TEST_SUITE_P(, LightIntensityVariants,
                         testing::Values(Variant<IntensityFn>{"Product", &ProductIntensity},
                                         Variant<IntensityFn>{"Reference", &reference::LightIntensity}),
                         VariantName);

// The point (0, 0, 0) facing -z, seen from the side (no highlight): lamp 0
// straight ahead gives 50, lamp 1 at cosine 0.8 gives 40.
struct LightCase {
  const char* what;
  std::vector<std::pair<Vector, float>> spheres;
  float expected;
};

TEST_P(LightIntensityVariants, ShadowsOfEachLamp) {
  const LightCase cases[] = {
      {"nothing in the way", {}, 90},
      {"lamp 0 blocked", {{{0, 0, -50}, 10}}, 40},
      {"lamp 1 blocked", {{{30, 0, -40}, 10}}, 50},
      {"both blocked", {{{0, 0, -50}, 10}, {{30, 0, -40}, 10}}, 0},
      {"blocker surface exactly at lamp 0", {{{0, 0, -110}, 10}}, 40},
      {"blocker a little beyond lamp 0", {{{0, 0, -110.5f}, 10}}, 90},
      {"graze behind the point (negative distance)", {{{10, 0, 50}, 10}}, 40},
  };
  for (const LightCase& k : cases) {
    Scene scene{};
    for (Sphere& s : scene.spheres) Park(s);
    for (size_t i = 0; i < k.spheres.size(); ++i) {
      Place(scene.spheres[i], k.spheres[i].first, k.spheres[i].second);
    }
    scene.lights[0].position = {0, 0, -100};
    scene.lights[1].position = {60, 0, -80};
    float intensity = -999;
    GetParam().run(scene, {0, 0, 0}, {1, 0, 0}, {0, 0, -1}, intensity);
    EXPECT_FLOAT_EQ(intensity, k.expected) << k.what;
  }
}

TEST_P(LightIntensityVariants, SumIsClampedTo0And254) {
  Scene scene{};
  for (Sphere& s : scene.spheres) Park(s);
  scene.lights[0].position = {0, 0, -100};
  scene.lights[1].position = {60, 0, -80};
  float intensity = -999;
  // Facing away from both lamps with nothing in the way: -50 - 40.
  GetParam().run(scene, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, intensity);
  EXPECT_EQ(intensity, 0);
  // A normal of length 3 (used unchanged): 200.8 + 170.8.
  GetParam().run(scene, {0, 0, 0}, {0, 0, -1}, {0, 0, -3}, intensity);
  EXPECT_EQ(intensity, 254);
}

// A sphere point facing away from a lamp meets its own sphere's far side on
// the way and gets nothing from it, not a negative diffuse part.
TEST_P(LightIntensityVariants, OwnSphereShadowsTheFarSide) {
  Scene scene{};
  for (Sphere& s : scene.spheres) Park(s);
  Place(scene.spheres[0], {0, 0, 0}, 10);
  scene.lights[0].position = {0, 0, -100};  // behind the sphere
  scene.lights[1].position = {0, 0, 100};   // in front of the point
  float intensity = -999;
  GetParam().run(scene, {0, 0, 10}, {1, 0, 0}, {0, 0, 1}, intensity);
  EXPECT_FLOAT_EQ(intensity, 50);
}

// ---- Reflection tracer ----------------------------------------------------

// Two mirror spheres on the z axis, lamps above and below their midpoint;
// the mirror ray leaves A's front towards B's back.
using TraceFn = void (*)(const World&, Vector&, Vector&, float&, float&);

// The renderer's tracer, with the shadow candidates found for the scene.
void ProductTrace(const World& world, Vector& point, Vector& direction, float& accumulated,
                  float& depth) {
  SphereShadows shadows;
  FindSphereShadows(world.scene, shadows);
  TraceReflection(world, shadows, point, direction, accumulated, depth);
}

struct Chain {
  TraceFn trace;
  std::unique_ptr<World> world = MakeWorld();
  Vector point{0, 0, 10};
  Vector direction{0, 0, 1};
  float accumulated = 0, depth = 0;

  explicit Chain(TraceFn tracer = ProductTrace) : trace(tracer) {
    Place(world->scene.spheres[0], {0, 0, 0}, 10);    // A
    Place(world->scene.spheres[1], {0, 0, 100}, 10);  // B
    world->scene.lights[0].position = {0, 100, 50};
    world->scene.lights[1].position = {0, -100, 50};
  }
  void Trace() {
    trace(*world, point, direction, accumulated, depth);
  }
  // The light at B's back point; A's front point is its mirror image.
  float Light() const {
    float light;
    LightIntensity(world->scene, {0, 0, 90}, {0, 0, -1}, {0, 0, -1}, light);
    return light;
  }
  // accumulated after one more bounce.
  float Add(float before) const { return float(X(before) + X(Light()) * 0.4f); }
  void ExpectUnchanged(const char* what) {
    Chain fresh;
    ExpectVector(point, fresh.point.x, fresh.point.y, fresh.point.z, what);
    ExpectVector(direction, fresh.direction.x, fresh.direction.y, fresh.direction.z, what);
  }
};

// The renderer's tracer, which skips spheres certainly off the mirror ray,
// and the plain one follow the same bounces.
class TraceReflectionVariants : public testing::TestWithParam<Variant<TraceFn>> {};
INSTANTIATE_TEST_SUITE_P(, TraceReflectionVariants,
                         testing::Values(Variant<TraceFn>{"Product", &ProductTrace},
                                         Variant<TraceFn>{"Reference", &reference::TraceReflection}),
                         VariantName);

TEST_P(TraceReflectionVariants, ReturnsAtOnceAtTheLimits) {
  {
    Chain chain(GetParam().run);
    chain.accumulated = 255;
    chain.Trace();
    chain.ExpectUnchanged("accumulated 255");
    EXPECT_EQ(chain.accumulated, 255);
    EXPECT_EQ(chain.depth, 0);
  }
  {
    Chain chain(GetParam().run);
    chain.depth = 4;
    chain.Trace();
    chain.ExpectUnchanged("depth 4");
    EXPECT_EQ(chain.accumulated, 0);
    EXPECT_EQ(chain.depth, 4);
  }
}

TEST_P(TraceReflectionVariants, DepthThreeTracesOneBounce) {
  Chain chain(GetParam().run);
  ASSERT_GT(chain.Light(), 20);
  chain.depth = 3;
  chain.Trace();
  ExpectVector(chain.point, 0, 0, 90);
  ExpectVector(chain.direction, 0, 0, -1);
  EXPECT_EQ(chain.depth, 4);
  EXPECT_EQ(chain.accumulated, chain.Add(0));
}

TEST_P(TraceReflectionVariants, MissLeavesAllFourUnchanged) {
  const float h = float(1 / sqrtl(2));
  Chain chain(GetParam().run);
  chain.direction = {h, 0, h};  // away from both spheres
  chain.accumulated = 17;
  chain.Trace();
  EXPECT_EQ(chain.point.z, 10);
  EXPECT_EQ(chain.direction.x, h);
  EXPECT_EQ(chain.accumulated, 17);
  EXPECT_EQ(chain.depth, 0);

  // A sphere whose nearest point lies beyond 9999 is not seen; at 9985 it is.
  for (float at : {10010.0f, 9995.0f}) {
    Chain far(GetParam().run);
    far.direction = {h, 0, h};
    Place(far.world->scene.spheres[2], {float(X(h) * at), 0, float(10 + X(h) * at)}, 10);
    far.Trace();
    EXPECT_EQ(far.depth == 0, at > 9999) << at;
    EXPECT_EQ(far.accumulated == 0, at > 9999) << at;
  }
}

// From inside sphere A, 0.15 short of its surface, the far root 0.15 is
// above the minimum distance and is the hit; 0.05 short it is not, and the
// ray goes on to B.
TEST_P(TraceReflectionVariants, FarRootJustAboveTheMinimumDistanceIsAHit) {
  for (float start : {9.85f, 9.95f}) {
    Chain chain(GetParam().run);
    chain.point = {0, 0, start};
    chain.depth = 3;
    chain.Trace();
    EXPECT_EQ(chain.depth, 4) << start;
    EXPECT_NEAR(chain.point.z, start < 9.9f ? 10 : 90, 1e-5) << start;
  }
}

TEST_P(TraceReflectionVariants, RayAlongTheCentresBouncesFourTimes) {
  Chain chain(GetParam().run);
  chain.Trace();
  ExpectVector(chain.point, 0, 0, 10, "after B, A, B, A");
  ExpectVector(chain.direction, 0, 0, 1);
  EXPECT_EQ(chain.depth, 4);
  float expected = 0;
  for (int bounce = 0; bounce < 4; ++bounce) expected = chain.Add(expected);
  EXPECT_EQ(chain.accumulated, expected);
}

// The texture step scales the whole accumulated value: a blend of 0 zeroes
// it (and the chain goes on); a large blend pushes it past 255, which ends
// the chain without a clamp.
TEST_P(TraceReflectionVariants, TextureScalesTheAccumulatedValue) {
  {
    Chain chain(GetParam().run);
    chain.world->scene.spheres[1].texture = 0;  // slot 0: all texels 0
    chain.accumulated = 50;
    chain.Trace();
    EXPECT_EQ(chain.depth, 4);
    EXPECT_EQ(chain.accumulated, chain.Add(0)) << "only the last bounce, on A, counts";
  }
  {
    Chain chain(GetParam().run);
    chain.world->scene.spheres[1].texture = 1;
    for (auto& row : chain.world->textures.texels[1]) {
      for (int16_t& t : row) t = 255;
    }
    chain.accumulated = 100;
    chain.Trace();
    const float expected = float(X(255) * chain.Add(100) / 80);
    EXPECT_GT(expected, 255);
    EXPECT_EQ(chain.accumulated, expected);
    EXPECT_EQ(chain.depth, 0);
    ExpectVector(chain.point, 0, 0, 90);
  }
}

// ---- Texture sampling -----------------------------------------------------

struct Sampler {
  std::unique_ptr<Textures> textures = std::make_unique<Textures>();
  Sampler() {
    for (int r = 0; r < textureSize; ++r) {
      for (int c = 0; c < textureSize; ++c) {
        textures->at(c, r, 0) = int16_t(c);  // the blend tells the column position
        textures->at(c, r, 1) = int16_t(r);  // ... or the row position
      }
    }
  }
  X Blend(Vector n, int spin, int slot) const {
    Sphere s{};
    s.spin = int16_t(spin);
    s.texture = int16_t(slot);
    return SampleTexture(*textures, n, s);
  }
};

// texU modulo 128 from the longitude measured from +x towards +z.
double ExpectedColumn(double nx, double nz, int spin) {
  double angle = std::atan2(nz, nx);
  if (angle < 0) angle += 2 * double(pi);
  return std::fmod(angle * 127 / (2 * double(pi)) + spin, 128);
}

TEST(SampleTexture, ColumnFollowsTheLongitudePlusSpin) {
  Sampler sampler;
  struct Case {
    const char* what;
    Vector n;
    int spin;
    double expected;
  };
  const Case cases[] = {
      {"nx = 0, nz = 1", {0, 0, 1}, 37, 37},
      {"nx = 0, nz = -1", {0, 0, -1}, 37, 37},
      {"nx = -0, nz = -1", {-0.0f, 0, -1}, 37, 37},
      {"facing +x", {1, 0, 0}, 37, 37},
      {"facing the viewer, nx a hair above 0", {1e-7f, 0, -1}, 10, 105.25},
      {"facing the viewer, nx a hair below 0", {-1e-7f, 0, -1}, 10, 105.25},
      {"left edge", {-1, 0, 0}, 10, 73.5},
      {"wraps past column 127", {-1, 0, 0}, 100, 35.5},
      {"nx > 0, nz > 0", {0.6f, 0, 0.8f}, 0, ExpectedColumn(0.6, 0.8, 0)},
      {"nx < 0, nz > 0", {-0.6f, 0, 0.8f}, 0, ExpectedColumn(-0.6, 0.8, 0)},
      {"nx < 0, nz < 0", {-0.6f, 0, -0.8f}, 0, ExpectedColumn(-0.6, -0.8, 0)},
      {"nx > 0, nz < 0", {0.6f, 0, -0.8f}, 5, ExpectedColumn(0.6, -0.8, 5)},
  };
  for (const Case& k : cases) {
    EXPECT_NEAR(double(sampler.Blend(k.n, k.spin, 0)), k.expected, 1e-3) << k.what;
  }
}

TEST(SampleTexture, RowFollowsTheHeight) {
  Sampler sampler;
  EXPECT_EQ(sampler.Blend({0, 1, 0}, 0, 1), 0);
  EXPECT_EQ(sampler.Blend({0, -1, 0}, 0, 1), 126);
  EXPECT_EQ(sampler.Blend({1, 0, 0}, 0, 1), 63);
  EXPECT_EQ(sampler.Blend({0.6f, 0.5f, 0}, 0, 1), 31.5);

  // The poles read one row each: row 0 at the top, row 126 (row 127 with
  // weight 0) at the bottom.
  for (int c = 0; c < textureSize; ++c) {
    sampler.textures->at(c, 0, 1) = 200;
    sampler.textures->at(c, 1, 1) = 50;
    sampler.textures->at(c, 126, 1) = 10;
    sampler.textures->at(c, 127, 1) = 255;
  }
  EXPECT_EQ(sampler.Blend({0, 1, 0}, 0, 1), 200);
  EXPECT_EQ(sampler.Blend({0, -1, 0}, 0, 1), 10);
}

// From 127 up to 128 the blend runs from column 127 into column 0.
TEST(SampleTexture, ColumnSeamBlends127WithColumn0) {
  Sampler sampler;
  for (int r = 0; r < textureSize; ++r) {
    for (int c = 0; c < textureSize; ++c) sampler.textures->at(c, r, 0) = c == 127 ? 100 : c == 0 ? 200 : 0;
  }
  const double angle = 1.5 * 2 * double(pi) / 127;  // texU 127.5 with spin 126
  const Vector n{float(std::cos(angle)), 0, float(std::sin(angle))};
  const double texU = ExpectedColumn(n.x, n.z, 126);
  ASSERT_GT(texU, 127.4);
  EXPECT_NEAR(double(sampler.Blend(n, 126, 0)), 100 + 100 * (texU - 127), 1e-3);
}

TEST(SampleTexture, UniformTexturesGiveTheirValue) {
  Sampler sampler;
  for (int16_t value : {int16_t(255), int16_t(0)}) {
    for (auto& row : sampler.textures->texels[0]) {
      for (int16_t& t : row) t = value;
    }
    for (Vector n : {Vector{0, 1, 0}, Vector{0.6f, 0, -0.8f}, Vector{-0.48f, -0.6f, 0.64f}}) {
      EXPECT_EQ(sampler.Blend(n, 126, 0), value) << value;
    }
  }
}

// The quick arc tangent gives the working precision's float for every
// ratio, its double within 2^-49 of the true arc tangent: normals as the
// spheres give them, ratios at the directions its table holds and next to
// them, and halfway between two (where its z is largest), and at 1 and
// beyond, and zeros, tiny and huge ratios, where it hands over to the
// working steps.
TEST(SampleTexture, QuickArcTangentRoundsAsTheWorkingOne) {
  using arc_tangent::steps;
  const auto same = [](Real nz, Real nx) {
    return std::bit_cast<uint32_t>(QuickArcTangent::Of(nz, nx)) ==
           std::bit_cast<uint32_t>(WorkingArcTangent::Of(nz, nx));
  };
  // For finite values, not both zero, the double is a zero where nz is
  // and within the bound elsewhere; otherwise NaN (handed over).
  const auto near = [](Real nz, Real nx) {
    const double a = arc_tangent::ArcTangentOf(nz, nx);
    if (!std::isfinite(nz) || !std::isfinite(nx) || (nz == 0 && nx == 0)) return std::isnan(a);
    if (nz == 0) return a == 0;
    const long double w = std::atan((long double)nz / nx);
    return std::fabs(a - w) <= 0x1p-49L * std::fabs(w);
  };
  std::mt19937_64 random(2024);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int k = 0; k < 2000000; ++k) {
    Vector n{Real(unit(random)), Real(unit(random)), Real(unit(random))};
    Normalize(n);
    ASSERT_TRUE(same(n.z, n.x)) << n.z << " / " << n.x;
    ASSERT_TRUE(near(n.z, n.x)) << n.z << " / " << n.x;
  }
  // Ratios up to 1, each with its sign turned and turned over.
  std::vector<double> ratios;
  for (int k = 0; k <= steps / 2; ++k) {
    ratios.push_back(double(k) / (steps - k));
    ratios.push_back((k + 0.5) / (steps - k - 0.5));
  }
  for (const double ratio : ratios) {
    for (int step = -40; step <= 40; ++step) {
      const Real nx = std::nextafter(Real(0.75f), Real(step < 0 ? 0 : 1));
      Real nz = Real(nx * ratio);
      for (int i = 0; i < std::abs(step); ++i) nz = std::nextafter(nz, Real(step < 0 ? -1 : 2));
      for (const Real sz : {Real(1), Real(-1)}) {
        for (const Real sx : {Real(1), Real(-1)}) {
          ASSERT_TRUE(same(sz * nz, sx * nx) && near(sz * nz, sx * nx)) << nz << " / " << nx;
          ASSERT_TRUE(same(sx * nx, sz * nz) && near(sx * nx, sz * nz)) << nx << " / " << nz;
        }
      }
    }
  }
  const Real nan = std::numeric_limits<Real>::quiet_NaN(), inf = std::numeric_limits<Real>::infinity();
  for (const Real nz : {0.0f, -0.0f, 1e-30f, -1e-38f, 1e-44f, 0.5f, 3e38f, inf, nan}) {
    for (const Real nx : {1.0f, -1.0f, 1e-30f, 1e-44f, 3e38f, -2.5f, -inf, nan, -0.0f}) {
      ASSERT_TRUE(same(nz, nx) && near(nz, nx)) << nz << " / " << nx;
      ASSERT_TRUE(same(nx, nz) && near(nx, nz)) << nx << " / " << nz;
    }
  }
}

// A double it calls clear of the float halfway points rounds as every
// value within 2^-48 of it does: doubles a few units of the last place
// either side of a halfway point, in binades of normal floats; below them,
// zero and NaN are never clear.
TEST(SampleTexture, ClearOfFloatHalfwayHoldsItsMargin) {
  using orbeline::ClearOfFloatHalfway;
  const auto rounds = [](long double v) { return std::bit_cast<uint32_t>(float(v)); };
  for (const float f : {1.0f, 1.5f, 0.7853982f, 3.1415927f, std::nextafter(2.0f, 0.0f), 0x1p-125f, 3e38f}) {
    const double halfway = (double(f) + double(std::nextafter(f, std::numeric_limits<float>::infinity()))) / 2;
    int clear = 0;
    for (int m = -100; m <= 100; ++m) {
      for (const double sign : {1.0, -1.0}) {
        double v = halfway;
        for (int i = 0; i < std::abs(m); ++i) v = std::nextafter(v, m < 0 ? 0.0 : 1e300);
        v *= sign;
        if (!ClearOfFloatHalfway(v)) continue;
        ++clear;
        ASSERT_NE(m, 0) << f;
        for (const long double e : {-0x1p-48L, 0x1p-48L}) {
          ASSERT_EQ(rounds((long double)v * (1 + e)), rounds(v)) << f << " " << m;
        }
      }
    }
    EXPECT_GT(clear, 0) << f;
  }
  for (const double v : {0.0, -0.0, 0x1p-130, -0x1.8p-126, 1e-300, std::nan("")}) {
    EXPECT_FALSE(ClearOfFloatHalfway(v)) << v;
  }
}

// ---- Pixel steps ----------------------------------------------------------

void FillSlot(World& world, int slot, int16_t value) {
  for (auto& row : world.textures.texels[slot]) {
    for (int16_t& t : row) t = value;
  }
}

constexpr RowSpan whole{spanWhole, 0, 319}, none{spanNone, 0, 319};

// The renderer's steps for pixel (x, r): its ray and floor sample as the
// pixel cache holds them, the sphere shadows found for the scene, and
// every sphere a candidate shadow on the floor.
bool Shade(const World& world, const RowSpan (&spans)[sphereCount], int x, int r, int& colour,
           float& farLight) {
  SphereShadows shadows;
  FindSphereShadows(world.scene, shadows);
  const Vector ray = PixelRay(world.tables, x, r, RowSquareSum(r));
  FloorSample floor;
  SampleFloor(world.scene, ray, floor);
  NoEvents uncounted;
  return ShadePixel<Shortcuts>(world, shadows, SpheresAt(spans, x), ray, floor, anyBlocker, colour, farLight,
                               uncounted);
}

// The renderer's rows, from the pixel cache and the sphere shadows found
// for the scene, as the frame cycle draws them.
struct Rows {
  explicit Rows(const World& w) : world(w) { PreparePixelCache(world, *cache); }
  void Render(const RowSpan (&spans)[sphereCount], int r, Frame& frame,
              std::vector<FarFloorPixel>& far) const {
    SphereShadows shadows;
    FindSphereShadows(world.scene, shadows);
    NoEvents uncounted;
    RenderRow(world, *cache, shadows, spans, r, frame, far, uncounted);
  }
  const World& world;
  std::unique_ptr<PixelCache> cache = std::make_unique<PixelCache>();
};

// Sphere (160, 100, 80) radius 50 seen at its centre pixel (160, 100): the
// ray (0, 0, 1) meets it at (160, 100, 30), normal and view (0, 0, -1). Lamp 0
// gives 0.4 (125 c + 127 c^82) with c = 190 / sqrt(36600), about 78.560; lamp
// 1 gives 0.4 x 125 x 190 / sqrt(88100), about 32.006. The mirror ray returns
// towards the eye and meets nothing: 110.566 in all, colour 111.
TEST(ShadePixel, SphereCentrePixelByHand) {
  auto world = MakeWorld();
  Place(world->scene.spheres[0], {160, 100, 80}, 50);
  const RowSpan spans[sphereCount] = {whole, none, none};
  float light;
  LightIntensity(world->scene, {160, 100, 30}, {0, 0, -1}, {0, 0, -1}, light);
  ASSERT_NEAR(light, 110.566, 0.001);

  int colour = -1;
  float farLight;
  ASSERT_TRUE(Shade(*world, spans, 160, 100, colour, farLight));
  EXPECT_EQ(colour, 111);

  // Textured: blend x shade / 101, clamped to 255.
  const std::pair<int16_t, int> textured[] = {{101, 111}, {202, 221}, {255, 255}, {0, 0}};
  for (const auto& [texel, expected] : textured) {
    world->scene.spheres[0].texture = 1;
    FillSlot(*world, 1, texel);
    ASSERT_TRUE(Shade(*world, spans, 160, 100, colour, farLight));
    EXPECT_EQ(colour, expected) << "texel " << texel;
  }

  // RenderRow draws row r on screen line 199 - r.
  auto frame = std::make_unique<Frame>();
  std::vector<FarFloorPixel> far;
  world->scene.spheres[0].texture = -1;
  Rows(*world).Render(spans, 100, *frame, far);
  EXPECT_EQ(frame->pixels[99][160], 111);
}

// Both lamps midway between sphere A's centre pixel point (160, 100, 30) and
// the face (160, 100, -300) of sphere B behind the eye: each point gets the
// full highlight, 2 x 0.4 x (125 + 127) = 201.6. The mirror ray from A meets
// B, whose all-255 texture lifts 0.4 x 201.6 to 257.04; A's value 201.6 +
// 0.4 x 257.04 = 304.4 is clamped to 255 before A's own texture scales it.
TEST(ShadePixel, ShadeIsClampedBeforeAndAfterTheTexture) {
  auto world = MakeWorld();
  Place(world->scene.spheres[0], {160, 100, 80}, 50);
  Place(world->scene.spheres[1], {160, 100, -400}, 100, 1);
  world->scene.lights[0].position = world->scene.lights[1].position = {160, 100, -135};
  FillSlot(*world, 1, 255);
  const RowSpan spans[sphereCount] = {whole, none, none};
  const std::pair<int, int> cases[] = {{-1, 255}, {101, 255}, {202, 255}, {50, 126}, {0, 0}};
  for (const auto& [texel, expected] : cases) {
    world->scene.spheres[0].texture = int16_t(texel < 0 ? -1 : 0);
    if (texel >= 0) FillSlot(*world, 0, int16_t(texel));
    int colour = -1;
    float farLight;
    ASSERT_TRUE(Shade(*world, spans, 160, 100, colour, farLight));
    EXPECT_EQ(colour, expected) << "texel " << texel;
  }
}

// Two spheres at exactly the same distance: the lower index wins.
TEST(ShadePixel, EqualDistanceTieGoesToTheLowerIndex) {
  auto world = MakeWorld();
  FillSlot(*world, 0, 0);  // a black texture tells the spheres apart
  const RowSpan spans[sphereCount] = {whole, whole, none};
  for (int black : {0, 1}) {
    Place(world->scene.spheres[0], {160, 100, 80}, 50, black == 0 ? 0 : -1);
    Place(world->scene.spheres[1], {160, 100, 80}, 50, black == 1 ? 0 : -1);
    int colour = -1;
    float farLight;
    ASSERT_TRUE(Shade(*world, spans, 160, 100, colour, farLight));
    EXPECT_EQ(colour, black == 0 ? 0 : 111) << "black sphere " << black;
  }
}

// A sphere is tried only where its span allows; the ray (0, 0, 1) of pixel
// (160, 100) runs parallel to the floor, so without the sphere nothing is hit.
TEST(ShadePixel, SpanDecidesWhetherASphereIsTried) {
  auto world = MakeWorld();
  Place(world->scene.spheres[0], {160, 100, 80}, 50);
  const std::pair<RowSpan, bool> cases[] = {
      {{spanPartial, 161, 200}, false}, {{spanPartial, 100, 159}, false},
      {{spanPartial, 100, 160}, true},  {{spanPartial, 160, 160}, true},
      {{spanWhole, 0, 0}, true},        {{spanNone, 0, 319}, false},
      {{spanPassed, 0, 319}, false},
  };
  for (const auto& [span, hit] : cases) {
    const RowSpan spans[sphereCount] = {span, none, none};
    int colour = -1;
    float farLight;
    EXPECT_EQ(Shade(*world, spans, 160, 100, colour, farLight), hit)
        << "state " << span.state << " columns " << span.firstColumn << ".." << span.lastColumn;
    if (hit) {
      EXPECT_EQ(colour, 111);
    }
  }
}

// A ray that meets neither a sphere nor the floor leaves the screen as it was.
// A run's shadow candidates hold every sphere that hides a lamp from a
// floor point of the run, as the steps that try every sphere find it.
TEST(PixelCache, BlockShadowCandidatesHoldEverySphereThatShadowsTheRun) {
  auto world = MakeWorld();
  auto cache = std::make_unique<PixelCache>();
  PreparePixelCache(*world, *cache);
  Random random(7);
  long shadowedByCandidate = 0;
  for (int n = 0; n < 6; ++n) {
    PlaceSpheres(world->scene, random);
    SphereShadows shadows;
    FindSphereShadows(world->scene, shadows);
    for (int r = 0; r < imageRows; ++r) {
      for (int b = 0; b < PixelCache::blocksPerRow; ++b) {
        unsigned candidates[lightCount];
        BlockShadowCandidates(shadows.fromLampLanes, cache->blocks[r][b], candidates);
        for (int x = b * PixelCache::blockWidth; x < (b + 1) * PixelCache::blockWidth; ++x) {
          const FloorSample& floor = cache->pixels[r][x].floor;
          if (floor.kind == FloorSample::noFloor) continue;
          for (int l = 0; l < lightCount; ++l) {
            const Vector& lamp = world->scene.lights[l].position;
            const Vector toLight{lamp.x - floor.point.x, lamp.y - floor.point.y, lamp.z - floor.point.z};
            for (int i = 0; i < sphereCount; ++i) {
              NoEvents uncounted;
              const bool shadowed = Shadowed<reference::Exhaustive>(world->scene, anySphereShadows, l, floor.point,
                                                                    toLight, floor.lampDistance[l], 1u << i, {},
                                                                    uncounted);
              const bool candidate = candidates[l] >> i & 1;
              ASSERT_TRUE(candidate || !shadowed) << "scene " << n << ", row " << r << ", column " << x;
              shadowedByCandidate += shadowed;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(shadowedByCandidate, 1000);  // the scenes do cast shadows on the floor
}

TEST(RenderRow, PixelThatNothingHitsKeepsTheScreen) {
  auto world = MakeWorld();
  const Rows rows(*world);
  const RowSpan spans[sphereCount] = {none, none, none};
  auto frame = std::make_unique<Frame>();
  std::memset(frame->pixels, 77, sizeof frame->pixels);
  std::vector<FarFloorPixel> far;
  rows.Render(spans, 20, *frame, far);
  EXPECT_EQ(frame->pixels[179][319], 77) << "floor behind the eye (t < 0)";
  EXPECT_NE(frame->pixels[179][0], 77) << "floor in front";
  rows.Render(spans, 100, *frame, far);
  EXPECT_EQ(frame->pixels[99][160], 77) << "ray parallel to the floor";
  EXPECT_EQ(frame->pixels[99][200], 77) << "floor behind the eye";
  for (int y = 0; y < Frame::height; ++y) {
    if (y == 179 || y == 99) continue;
    for (int x = 0; x < Frame::width; ++x) ASSERT_EQ(frame->pixels[y][x], 77) << x << " " << y;
  }
}

// What a pixel shows, straight from the renderer's steps: long double
// operands, float stores, the kernels tested above.
struct Expected {
  bool drawn = false, farFloor = false, sphere = false, textured = false;
  int colour = -1;
  float light = 0, reflected = 0;
};

float F(X v) { return float(v); }

Expected ExpectedPixel(const World& world, const RowSpan (&spans)[sphereCount], int x, int r) {
  const Scene& scene = world.scene;
  Expected e;
  const float dx = F(x - X(160)), dy = F(r - X(100)), dz = 160;
  const float invLen = F(1 / Sqrt(X(dx) * dx + (X(dy) * dy + X(dz) * dz)));
  const Vector ray{F(X(dx) * invLen), F(X(dy) * invLen), F(X(dz) * invLen)};
  auto dot = [](const Vector& a, const Vector& b) { return X(a.x) * b.x + X(a.y) * b.y + X(a.z) * b.z; };

  int nearest = -1;
  float nearestDistance = 1e9f;
  for (int i = 0; i < sphereCount; ++i) {
    const RowSpan& s = spans[i];
    if (!(s.state == spanWhole || (s.state == spanPartial && s.firstColumn <= x && x <= s.lastColumn))) continue;
    float b = F(2 * dot(scene.spheres[i].toEye, ray)), c = scene.spheres[i].eyeTerm;
    if (SphereRoots(b, c) != 0 && b < nearestDistance) nearestDistance = b, nearest = i;
  }
  if (nearest < 0) {
    const Plane& floor = scene.floorPlane;
    const float d = F(dot(floor.normal, ray));
    if (d == 0) return e;
    const float t = F(-X(floor.eyeTerm) / d);
    if (!(t > 0 && t < 1e9f)) return e;
    const Vector offset{F(X(t) * ray.x), F(X(t) * ray.y), F(X(t) * ray.z)};
    const Vector hit{F(X(eye.x) + offset.x), F(X(eye.y) + offset.y), F(X(eye.z) + offset.z)};
    LightIntensity(scene, hit, offset, floor.normal, e.light);
    e.drawn = true;
    if (hit.z >= 32766) {
      e.farFloor = true;
      return e;
    }
    const long base = long(floorl(hit.z)) & 255;
    e.colour = int(long(Nearest(X(base) * e.light)) / 256);
    return e;
  }
  const Sphere& s = scene.spheres[nearest];
  const float t = nearestDistance;
  const Vector back{F(-X(t) * ray.x), F(-X(t) * ray.y), F(-X(t) * ray.z)};
  Vector hit{F(X(eye.x) - back.x), F(X(eye.y) - back.y), F(X(eye.z) - back.z)};
  const Vector normal{F((X(hit.x) - s.centre.x) / s.radius), F((X(hit.y) - s.centre.y) / s.radius),
                      F((X(hit.z) - s.centre.z) / s.radius)};
  Vector view = back;
  Normalize(view.x, view.y, view.z);
  const float k = F(2 * dot(normal, view));
  Vector mirror{F(X(k) * normal.x - view.x), F(X(k) * normal.y - view.y), F(X(k) * normal.z - view.z)};
  LightIntensity(scene, hit, view, normal, e.light);
  if (e.light < 255) {
    float depth = 0;
    TraceReflection(world, anySphereShadows, hit, mirror, e.reflected, depth);
  }
  float shade = F(X(e.reflected) * 0.4f + e.light);
  if (shade > 255) shade = 255;
  if (s.texture >= 0) {
    shade = F(SampleTexture(world.textures, normal, s) * shade / 101);
    if (shade > 255) shade = 255;
    e.textured = true;
  }
  e.drawn = e.sphere = true;
  e.colour = int(lrintl(shade));
  return e;
}

// Whole rows of a scene with a plain and a textured mirror sphere, which
// shadow the floor and reflect each other, drawn by the renderer from its
// pixel cache, against the steps above.
TEST(RenderRow, RowsMatchTheStepByStepComputation) {
  auto world = MakeWorld();
  Place(world->scene.spheres[0], {110, 110, 150}, 70);
  Place(world->scene.spheres[1], {235, 85, 100}, 50, 1, 30);
  for (int r = 0; r < textureSize; ++r) {
    for (int c = 0; c < textureSize; ++c) world->textures.at(c, r, 1) = int16_t((2 * c + r) & 255);
  }
  const Rows rows(*world);
  PassedRows passed;
  FindPassedRows(*world, passed);

  int floor = 0, farFloor = 0, mirrored = 0, textured = 0, undrawn = 0;
  for (int r : {20, 45, 70, 100, 130, 160, 179}) {
    RowSpan spans[sphereCount];
    NoEvents uncounted;
    RowSpans(*world, passed, r, spans, uncounted);
    const int line = 199 - r;
    // Drawn twice over different backgrounds, so an undrawn pixel shows.
    auto frame = std::make_unique<Frame>(), other = std::make_unique<Frame>();
    std::memset(frame->pixels, 77, sizeof frame->pixels);
    std::memset(other->pixels, 78, sizeof other->pixels);
    std::vector<FarFloorPixel> far, otherFar;
    rows.Render(spans, r, *frame, far);
    rows.Render(spans, r, *other, otherFar);
    size_t nextFar = 0;
    for (int x = 0; x < screenWidth; ++x) {
      const Expected e = ExpectedPixel(*world, spans, x, r);
      const bool drawn = frame->pixels[line][x] != 77 || other->pixels[line][x] != 78;
      if (e.farFloor) {
        ++farFloor;
        ASSERT_LT(nextFar, far.size()) << x << " " << r;
        EXPECT_EQ(far[nextFar].x, x) << r;
        EXPECT_EQ(far[nextFar].line, line) << x << " " << r;
        EXPECT_EQ(far[nextFar].light, e.light) << x << " " << r;
        ++nextFar;
        ASSERT_FALSE(drawn) << "far floor pixels are plotted after the row: " << x << " " << r;
      } else if (!e.drawn) {
        ++undrawn;
        ASSERT_FALSE(drawn) << x << " " << r;
      } else {
        ASSERT_EQ(frame->pixels[line][x], e.colour) << x << " " << r;
        ASSERT_EQ(other->pixels[line][x], e.colour) << x << " " << r;
        floor += !e.sphere;
        mirrored += e.reflected > 0;
        textured += e.textured;
      }
    }
    EXPECT_EQ(nextFar, far.size()) << r;
  }
  EXPECT_GT(floor, 100);
  EXPECT_GT(farFloor, 0);
  EXPECT_GT(mirrored, 10);
  EXPECT_GT(textured, 10);
  EXPECT_GT(undrawn, 0);
}

// Beyond z 32766 the floor's base is a fresh random number, drawn when the
// pixel is plotted after its row.
TEST(RenderRow, FarFloorPixelsDrawOneRandomNumberEach) {
  auto world = MakeWorld();
  const RowSpan spans[sphereCount] = {none, none, none};
  auto frame = std::make_unique<Frame>();
  std::vector<FarFloorPixel> far;
  Rows(*world).Render(spans, 100, *frame, far);
  // Row 100 meets the floor beyond z 32766 only at columns 158 and 159.
  ASSERT_EQ(far.size(), 2u);
  EXPECT_EQ(far[0].x, 158);
  EXPECT_EQ(far[1].x, 159);
  EXPECT_EQ(far[0].line, 99);
  EXPECT_EQ(frame->pixels[99][159], 0);
  EXPECT_NE(frame->pixels[99][157], 0);

  Random random(5), check(5);
  for (const FarFloorPixel& p : far) {
    PlotFarFloor(p, random, *frame);
    const int base = int(Nearest(X(check()) * 3 + 128));
    ASSERT_GE(base, 128);
    ASSERT_LE(base, 131);
    EXPECT_EQ(frame->pixels[p.line][p.x], long(Nearest(X(base) * p.light)) / 256);
  }
  EXPECT_EQ(random.State(), check.State());
}

}  // namespace
}  // namespace orbeline
