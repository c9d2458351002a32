// The events a row's steps are priced by: the renderer, whatever work it
// saves, counts what the plain steps do, and those counts are the spheres
// the plain steps really try.
#include <gtest/gtest.h>

#include <memory>

#include "driver/start_up.h"
#include "reference/exhaustive.h"
#include "reference/renderer.h"
#include "render/frame_renderer.h"
#include "render/row.h"
#include "support.h"

namespace orbeline {
namespace {

// The plain steps, noting every sphere they solve for.
struct Observing : reference::Exhaustive {
  // The hooks are static and reached through a template argument, with no object to hold a tally,
  // so the counters are static too. They are shared by the whole program and must be zeroed before
  // each row that is measured.
  static inline uint32_t fromEye = 0, towardsLamps = 0, alongMirrors = 0;
  // The incremented count doubles as the answer: it is nonzero, so it converts to true and no
  // sphere is skipped.
  static bool PrimaryMayHit(const Sphere&, const Vector&) { return ++fromEye; }
  static bool ShadowMayHit(const LampSphere&, const ShadowRay&, const RayStart*) {
    return ++towardsLamps;
  }
  // One call answers for all spheres at once, with a bit for each: with three spheres, (1u << 3) -
  // 1 is 7. The counter therefore grows by sphereCount for each ray.
  static unsigned MirrorMayHit(const SphereLanes&, const Vector&, const Vector&, float, const RayStart&) {
    alongMirrors += sphereCount;
    return (1u << sphereCount) - 1;
  }
};

class Events : public testing::Test {
 protected:
  void SetUp() override {
    product = std::make_unique<Demo>();
    plain = std::make_unique<Demo>();
    test::PrepareDemo(*product, ASSETS_DIR, 2);
    test::PrepareDemo(*plain, ASSETS_DIR, 2);
    renderer = std::make_unique<FrameRenderer>(product->world);
  }
  std::unique_ptr<Demo> product, plain;
  // Declared after product, so it is destroyed first, while the world it was built from still
  // exists.
  std::unique_ptr<FrameRenderer> renderer;
  static constexpr int scenes = 60;
};

TEST_F(Events, TheRendererCountsThePlainSteps) {
  RowEvents total;
  for (int n = 1; n <= scenes; ++n) {
    // Only product's generator draws. The spheres are copied to plain, so both sides render the
    // same scene.
    PlaceSpheres(product->world.scene, product->random);
    plain->world.scene = product->world.scene;
    renderer->StartPicture();
    reference::PlainRenderer plainRows(plain->world);
    plainRows.StartPicture();
    for (int r = firstImageRow; r <= lastImageRow; ++r) {
      std::vector<FarFloorPixel> far;
      // Fresh counts for each row let a mismatch name its row and event.
      RowEvents counted, expected;
      renderer->RenderRow(r, product->frame, far, counted);
      plainRows.RenderRow(r, plain->frame, far, expected);
      for (int k = 0; k < eventKinds; ++k) {
        ASSERT_EQ(counted.count[k], expected.count[k]) << "scene " << n << ", row " << r << ", event " << k;
      }
      total += counted;
    }
  }
  // Equal counts would also pass if both sides stayed at zero, so each kind must have come up at
  // least once.
  for (int k = 0; k < eventKinds; ++k) EXPECT_GT(total.count[k], 0u) << "event " << k << " never came up";
  EXPECT_EQ(total[Event::row], uint32_t(scenes * imageRows));
  // Every pixel falls under exactly one of these four kinds, so together they fill the pictures.
  EXPECT_EQ(total[Event::floorPixel] + total[Event::farFloorPixel] + total[Event::emptyPixel] +
                total[Event::spherePixel],
            uint32_t(scenes * imageRows * screenWidth));
}

// Each sphere test counted is a sphere solved for: from the eye, and towards
// a lamp up to the first blocker; a mirror ray solves for all three.
TEST_F(Events, CountsAreTheSpheresThePlainStepsTry) {
  // A reference, so it sees the spheres that each PlaceSpheres call puts into plain's scene.
  const World& world = plain->world;
  for (int n = 1; n <= 20; ++n) {
    PlaceSpheres(plain->world.scene, plain->random);
    reference::PlainRenderer plainRows(world);
    plainRows.StartPicture();
    for (int r = firstImageRow; r <= lastImageRow; r += 7) {
      RowEvents counted;
      RowSpan spans[sphereCount];
      RowSpans(world, plainRows.Passed(), r, spans, counted);
      const Real rowSquareSum = RowSquareSum(r);
      Observing::fromEye = Observing::towardsLamps = Observing::alongMirrors = 0;
      uint32_t mirrorRays = 0;
      for (int x = 0; x < screenWidth; ++x) {
        const Vector ray = PixelRay(world.tables, x, r, rowSquareSum);
        Real t = 1e9f;
        const int s = NearestFromEye<Observing>(world.scene, SpheresAt(spans, x), ray, t, counted);
        int colour;
        Real farLight;
        if (s >= 0) {
          const uint32_t before = Observing::alongMirrors;
          ShadeSphere<Observing>(world, anySphereShadows, s, t, ray, counted);
          // The growth divided by sphereCount gives rays: a rise of 6 with three spheres is 2
          // mirror rays.
          mirrorRays += (Observing::alongMirrors - before) / sphereCount;
        } else {
          // The colour and light are discarded; the call is made for its shadow tests.
          ShadeFloor<Observing>(world.scene, ray, colour, farLight, counted);
        }
      }
      EXPECT_EQ(counted[Event::sphereTest], Observing::fromEye) << "scene " << n << ", row " << r;
      EXPECT_EQ(counted[Event::shadowTest], Observing::towardsLamps) << "scene " << n << ", row " << r;
      EXPECT_EQ(counted[Event::mirrorRay], mirrorRays) << "scene " << n << ", row " << r;
      // Only a bound, since the hooks see rays tried and not whether they hit.
      EXPECT_LE(counted[Event::mirrorBounce], mirrorRays);
    }
  }
}

}  // namespace
}  // namespace orbeline
