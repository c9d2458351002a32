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
#include "reference/renderer.h"
#include "base/fault.h"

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

// At pixel (318, line 39) the mirror ray bounces between the two tiny
// spheres; a rounded normal far off the unit sphere puts the texture row
// near 2.4e9, and the light grows out of the colour's range: a fatal
// "Overflow" with these maps, on every CPU and for both renderers.
TEST(Golden, MirrorBetweenTinySpheresStopsWithOverflow) {
  const std::string scene = R"({"spheres": [
    {"centre": [431.73931884765625, 210.93984985351562, 113.21629333496094], "radius": 0.01622730679810047, "spin": 86, "texture": 1},
    {"centre": [437.3798828125, 201.50634765625, 121.85844421386719], "radius": 6.491600513458252, "spin": 48, "texture": 0},
    {"centre": [435.1875, 202.96182250976562, 120.33445739746094], "radius": 0.015673303976655006, "spin": 100, "texture": 1}]})";
  auto demo = GoldenDemo(0);
  ParseSceneFile(scene, "tiny.json", demo->world.scene);
  test::QuietPlatform platform;
  FrameCycle cycle(demo->world, demo->random, demo->frame, demo->console, platform,
                   {.placeSpheres = false, .pause = false, .threads = 1});
  try {
    cycle.RunPicture();
    ADD_FAILURE() << "the picture was drawn; pixel (318, 39) is " << int(demo->frame.pixels[39][318]);
  } catch (const Fault& fault) {
    EXPECT_STREQ(fault.what(), "Overflow");
    EXPECT_EQ(fault.where, "RenderFrame");
  }
  EXPECT_THROW(reference::RenderFrame(demo->world, demo->random, demo->frame), Fault);
}

}  // namespace
}  // namespace orbeline
