// The fast renderer (pixel cache, miss tests, double arc tangent, threads)
// against the plain one that evaluates every step at working precision:
// identical frames, far floor noise included, over many random scenes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "driver/frame_cycle.h"
#include "driver/start_up.h"
#include "support.h"
#include "render/row_tables.h"
#include "texture/load_texture.h"

namespace orbeline {
namespace {

struct Renderer {
  explicit Renderer(double seed, bool reference, int threads) {
    test::PrepareDemo(demo, ASSETS_DIR, seed);
    cycle = std::make_unique<FrameCycle>(demo.world, demo.random, demo.frame, demo.console, platform,
                                         CycleOptions{.pause = false, .threads = threads, .reference = reference});
  }
  Demo demo;
  test::QuietPlatform platform;
  std::unique_ptr<FrameCycle> cycle;
};

TEST(FastPath, GivesTheReferenceFramesOverManyScenes) {
  constexpr int seeds = 5, framesPerSeed = 220;
  for (int seed = 1; seed <= seeds; ++seed) {
    auto reference = std::make_unique<Renderer>(seed * 1.5, true, 1);
    auto fast = std::make_unique<Renderer>(seed * 1.5, false, 4);
    for (int n = 1; n <= framesPerSeed; ++n) {
      reference->cycle->RunPicture();
      fast->cycle->RunPicture();
      ASSERT_EQ(std::memcmp(reference->demo.frame.pixels, fast->demo.frame.pixels, sizeof(Frame)), 0)
          << "seed " << seed * 1.5 << ", frame " << n;
    }
  }
}

}  // namespace
}  // namespace orbeline
