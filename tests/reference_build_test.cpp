// This build's pictures against another build's: forty cycles for each of
// three seeds, every pixel of the picture lines 20..179 and every scene
// file. A cross build, whose programs run under an emulator, is checked so
// against the x86-64 program. Run by the test pictures_match_reference_build
// where the build names that program (ORBELINE_REFERENCE_PROGRAM).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support.h"

namespace orbeline {
namespace {

using namespace test;

TEST(ReferenceBuild, PicturesMatchPixelForPixel) {
  const char* reference = std::getenv("ORBELINE_REFERENCE_PROGRAM");
  if (!reference || !*reference) GTEST_SKIP() << "needs ORBELINE_REFERENCE_PROGRAM";
  constexpr int frames = 40;
  long pictures = 0, differing = 0;
  for (const char* seed : {"1", "3", "12345"}) {
    TempFolder folder;
    CopyFile(ASSETS_DIR "/jupiter2.pcx", folder / "jupiter2.pcx");
    CopyFile(ASSETS_DIR "/earth2.pcx", folder / "earth2.pcx");
    const std::string count = std::to_string(frames);
    ASSERT_EQ(RunToEnd({reference, "--frames", count, "--seed", seed, "--output", "expected"}, folder.path), 0);
    ASSERT_EQ(RunToEnd({ORBELINE_BINARY, "--frames", count, "--seed", seed, "--output", "got"}, folder.path), 0);
    long seedDiffering = 0;
    for (int n = 1; n <= frames; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "/frame-%04d", n);
      const Image expected = ReadPng(folder / "expected" + name + ".png");
      const Image got = ReadPng(folder / "got" + name + ".png");
      ASSERT_FALSE(expected.Empty() || got.Empty()) << "seed " << seed << name;
      ASSERT_EQ(expected.indices.size(), 64000u);
      ASSERT_EQ(got.indices.size(), 64000u);
      for (int i = 20 * 320; i < 180 * 320; ++i) seedDiffering += expected.indices[size_t(i)] != got.indices[size_t(i)];
      EXPECT_EQ(ReadFile(folder / "expected" + name + ".json"), ReadFile(folder / "got" + name + ".json"))
          << "seed " << seed << name;
    }
    std::printf("seed %s: %d pictures, %ld pixels differ on lines 20..179\n", seed, frames, seedDiffering);
    pictures += frames;
    differing += seedDiffering;
  }
  std::printf("%ld pictures against %s: %ld pixels differ\n", pictures, reference, differing);
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace orbeline
