// Pictures of independently computed reference frames, matched to the pixel.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "driver/frame_cycle.h"
#include "scene/scene_file.h"
#include "driver/start_up.h"
#include "support.h"
#include "texture/load_texture.h"
#include "render/camera.h"

namespace orbeline {
namespace {

using test::ReadFile;

std::unique_ptr<Demo> GoldenDemo(double seed) {
  auto demo = std::make_unique<Demo>();
  test::PrepareDemo(*demo, GOLDEN_DIR, seed);
  return demo;
}

// Counts the differing pixels of the picture lines 20..179.
int PictureDifferences(const Frame& frame, const std::string& pgm) {
  const std::string expected = pgm.substr(pgm.size() - 64000);
  int differing = 0;
  for (int y = 20; y < 180; ++y) {
    for (int x = 0; x < 320; ++x) {
      differing += frame.pixels[y][x] != uint8_t(expected[size_t(y * 320 + x)]);
    }
  }
  return differing;
}

std::string FramePath(int n, const char* extension) {
  char name[64];
  std::snprintf(name, sizeof name, GOLDEN_DIR "/frames/frame-%04d.%s", n, extension);
  return name;
}

// The sequence of six cycles from seed 1: scenes and pixels all match, the
// far floor noise included, for one thread and for several.
TEST(Golden, SixCyclesFromSeedOneMatchEveryPixel) {
  for (int threads : {1, 4}) {
    auto demo = GoldenDemo(1);
    test::QuietPlatform platform;
    FrameCycle cycle(demo->world, demo->random, demo->frame, demo->console, platform,
                     {.placeSpheres = true, .pause = false, .threads = threads});
    for (int n = 1; n <= 6; ++n) {
      cycle.RunPicture();
      EXPECT_EQ(FormatSceneFile(demo->world.scene), ReadFile(FramePath(n, "json"))) << n;
      EXPECT_EQ(PictureDifferences(demo->frame, ReadFile(FramePath(n, "pgm"))), 0)
          << "frame " << n << ", threads " << threads;
    }
  }
}

// Each scene file on its own gives the same picture but for the far floor
// noise, whose random numbers start elsewhere.
TEST(Golden, SceneFilesRenderTheSamePictures) {
  for (int n = 1; n <= 6; ++n) {
    auto demo = GoldenDemo(12345);
    ParseSceneFile(ReadFile(FramePath(n, "json")), "frame.json", demo->world.scene);
    test::QuietPlatform platform;
    FrameCycle cycle(demo->world, demo->random, demo->frame, demo->console, platform,
                     {.placeSpheres = false, .pause = false, .threads = 1});
    cycle.RunPicture();
    const std::string pgm = ReadFile(FramePath(n, "pgm"));
    for (int y = 20; y < 180; ++y) {
      for (int x = 0; x < 320; ++x) {
        const int expected = uint8_t(pgm[pgm.size() - 64000 + size_t(y * 320 + x)]);
        const int got = demo->frame.pixels[y][x];
        // Far floor pixels take a base of 128..131 times the light / 256.
        if (got != expected) {
          ASSERT_LE(std::abs(got - expected), 2) << n << " " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orbeline
