// This build's pictures against another build's: forty cycles for each of
// three seeds, every pixel of the picture lines 20..179 and every scene
// file. A cross build, whose programs run under an emulator, is checked so
// against the x86-64 program. Run by the test pictures_match_reference_build
// where the build names that program (ORBELINE_REFERENCE_PROGRAM); and
// generated edge scenes, each run by both programs: exit status, messages
// and pixels (edge_scenes_match_reference_build).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "edge_scenes.h"
#include "support.h"

namespace orbeline {
namespace {

using namespace test;

// Runs two builds of one program on identical inputs and compares what they leave behind. Both
// tests skip when the environment names no reference program, and both work in temporary folders
// that hold the two texture maps next to the outputs. The first test lets each program draw its
// own run of frames from a seed, then compares pictures and scene files. The second writes
// generated scene files, passes them through RunScenes once per program, and compares the
// collected SceneRun records index by index. Scene n must therefore keep the same number in its
// file name, its result slot and its message text.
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
      // The name carries its own leading slash, so it works both as a path part and in messages: n
      // = 7 gives "/frame-0007".
      std::snprintf(name, sizeof name, "/frame-%04d", n);
      const Image expected = ReadPng(folder / "expected" + name + ".png");
      const Image got = ReadPng(folder / "got" + name + ".png");
      ASSERT_FALSE(expected.Empty() || got.Empty()) << "seed " << seed << name;
      // 64000 is 320 x 200, one index per pixel. Checking both sizes first keeps the loop below
      // within bounds.
      ASSERT_EQ(expected.indices.size(), 64000u);
      ASSERT_EQ(got.indices.size(), 64000u);
      // Indices 6400 to 57599 are compared, 51200 pixels per picture; each mismatch adds 1.
      for (int i = 20 * 320; i < 180 * 320; ++i) seedDiffering += expected.indices[size_t(i)] != got.indices[size_t(i)];
      EXPECT_EQ(ReadFile(folder / "expected" + name + ".json"), ReadFile(folder / "got" + name + ".json"))
          << "seed " << seed << name;
    }
    std::printf("seed %s: %d pictures, %ld pixels differ on lines 20..179\n", seed, frames, seedDiffering);
    pictures += frames;
    differing += seedDiffering;
  }
  std::printf("%ld pictures against %s: %ld pixels differ\n", pictures, reference, differing);
  // Judged only after the last seed, so a pixel difference in one seed still lets the others run
  // and print their counts.
  EXPECT_EQ(differing, 0);
}

// A run of one scene file: status, both streams and the picture lines.
struct SceneRun {
  int status = -1;
  std::string out, err;
  // Stays empty unless the program exits with 0 and its picture has 64000 indices; otherwise holds
  // 51200 bytes.
  std::vector<uint8_t> picture;
};

// Runs program on each scene in folder, at most `parallel` at once.
std::vector<SceneRun> RunScenes(const std::string& program, const std::string& folder, int count,
                                const std::string& tag, int parallel) {
  std::vector<SceneRun> runs(static_cast<size_t>(count));
  // Works in batches: with 150 scenes and 4 at once, the last batch starts at 148 and holds two. A
  // batch is waited for in full before the next starts, and parallel must be at least 1 or the
  // loop would not advance.
  for (int first = 0; first < count; first += parallel) {
    std::vector<Child> children;
    for (int n = first; n < std::min(count, first + parallel); ++n) {
      const std::string name = std::to_string(n);
      // The tag keeps the two programs' pictures apart in the folder they share.
      children.push_back(Start({program, "--scene", "scene-" + name + ".json", "--output", tag + name + ".png",
                                "--seed", "0", "--threads", "1"},
                               folder));
    }
    for (int n = first; n < first + int(children.size()); ++n) {
      Child& child = children[size_t(n - first)];
      SceneRun& run = runs[size_t(n)];
      // The wait comes first because the output is complete only once the program has ended.
      run.status = child.Wait(120);
      run.out = ReadFile(child.out);
      run.err = ReadFile(child.err);
      if (run.status == 0) {
        const Image image = ReadPng(folder + "/" + tag + std::to_string(n) + ".png");
        if (image.indices.size() == 64000) run.picture.assign(image.indices.begin() + 20 * 320, image.indices.begin() + 180 * 320);
      }
    }
  }
  return runs;
}

// Edge scenes, half with the shipped maps and half with the golden test
// maps: every exit status, message and pixel the same.
TEST(ReferenceBuild, EdgeScenesMatch) {
  const char* reference = std::getenv("ORBELINE_REFERENCE_PROGRAM");
  if (!reference || !*reference) GTEST_SKIP() << "needs ORBELINE_REFERENCE_PROGRAM";
  const char* countText = std::getenv("ORBELINE_EDGE_SCENES");
  // The count covers both map sets, half each: 300 gives 150 scenes per set.
  const int count = countText && *countText ? std::atoi(countText) : 300;
  // hardware_concurrency may return 0 when the number is unknown; the lower bound turns that into
  // 1.
  const int parallel = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  long scenes = 0, statusesEqual = 0, faults = 0, differing = 0;
  for (const char* maps : {ASSETS_DIR, GOLDEN_DIR}) {
    TempFolder folder;
    CopyFile(std::string(maps) + "/jupiter2.pcx", folder / "jupiter2.pcx");
    CopyFile(std::string(maps) + "/earth2.pcx", folder / "earth2.pcx");
    // Compared as strings, since equal literals need not share an address. Each map set gives the
    // generator a different argument.
    EdgeScenes generator(maps == std::string(ASSETS_DIR) ? 20 : 21);
    std::vector<std::string> texts;
    for (int n = 0; n < count / 2; ++n) {
      texts.push_back(generator.Scene(n));
      std::FILE* file = std::fopen((folder / "scene-" + std::to_string(n) + ".json").c_str(), "wb");
      ASSERT_TRUE(file);
      std::fputs(texts.back().c_str(), file);
      // Closed before any program starts, so the whole text is on disk when it is read.
      std::fclose(file);
    }
    const int half = int(texts.size());
    const std::vector<SceneRun> expected = RunScenes(reference, folder.path, half, "expected-", parallel);
    const std::vector<SceneRun> got = RunScenes(ORBELINE_BINARY, folder.path, half, "got-", parallel);
    for (int n = 0; n < half; ++n) {
      const SceneRun &e = expected[size_t(n)], &g = got[size_t(n)];
      const std::string what = std::string(EdgeScenes::kindNames[n % EdgeScenes::kinds]) + " scene " +
                               std::to_string(n) + " with the maps of " + maps + ":\n" + texts[size_t(n)];
      ++scenes;
      statusesEqual += e.status == g.status;
      faults += e.status != 0;
      // A scene may be refused with status 1, but any other status from the reference program
      // fails, even if both programs agree on it.
      EXPECT_TRUE(e.status == 0 || e.status == 1) << e.status << " " << e.err << what;
      EXPECT_EQ(g.status, e.status) << what;
      EXPECT_EQ(g.err, e.err) << what;
      EXPECT_EQ(g.out, e.out) << what;
      // Without two successful runs there are no two pictures to compare; status and messages have
      // been checked by now.
      if (e.status != 0 || g.status != 0) continue;
      // 160 lines of 320 pixels. A missing or wrongly sized picture arrives here empty and stops
      // the test before the loop indexes both.
      ASSERT_EQ(e.picture.size(), 51200u) << what;
      ASSERT_EQ(g.picture.size(), 51200u) << what;
      long pixels = 0;
      for (size_t i = 0; i < e.picture.size(); ++i) pixels += e.picture[i] != g.picture[i];
      EXPECT_EQ(pixels, 0) << what;
      differing += pixels;
    }
  }
  // The fault count follows the reference program's statuses alone, and equal statuses include
  // scenes that both programs refused.
  std::printf("%ld edge scenes against %s: %ld exit statuses equal (%ld stopped by a fault), %ld pixels differ\n",
              scenes, reference, statusesEqual, faults, differing);
}

}  // namespace
}  // namespace orbeline
