// The renderer (pixel cache, miss tests, double arc tangent, threads)
// against the plain one that takes none of these shortcuts: identical
// pictures, far floor noise included, over many random scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "driver/frame_cycle.h"
#include "driver/start_up.h"
#include "reference/renderer.h"
#include "support.h"

namespace orbeline {
namespace {

// The picture lines 20..179 of the two frames are the same.
bool SamePicture(const Frame& a, const Frame& b) {
  const int first = 199 - lastImageRow, lines = imageRows;
  return std::memcmp(a.pixels[first], b.pixels[first], sizeof a.pixels[0] * lines) == 0;
}

// ORBELINE_FAST_PATH_FRAMES sets the pictures per seed (220): an emulated
// build runs fewer.
TEST(FastPath, GivesTheReferenceFramesOverManyScenes) {
  constexpr int seeds = 5;
  const char* frames = std::getenv("ORBELINE_FAST_PATH_FRAMES");
  const int framesPerSeed = frames ? std::max(1, std::atoi(frames)) : 220;
  for (int seed = 1; seed <= seeds; ++seed) {
    auto product = std::make_unique<Demo>(), plain = std::make_unique<Demo>();
    test::PrepareDemo(*product, ASSETS_DIR, seed * 1.5);
    test::PrepareDemo(*plain, ASSETS_DIR, seed * 1.5);
    test::QuietPlatform platform;
    FrameCycle cycle(product->world, product->random, product->frame, product->console, platform,
                     {.pause = false, .threads = 4});
    for (int n = 1; n <= framesPerSeed; ++n) {
      cycle.RunPicture();
      PlaceSpheres(plain->world.scene, plain->random);
      ClearScreen(plain->frame, plain->console);
      reference::RenderFrame(plain->world, plain->random, plain->frame);
      ASSERT_TRUE(SamePicture(product->frame, plain->frame)) << "seed " << seed * 1.5 << ", frame " << n;
    }
    // The far floor noise drew the same random numbers.
    EXPECT_EQ(product->random.State(), plain->random.State()) << "seed " << seed * 1.5;
  }
}

}  // namespace
}  // namespace orbeline
