// The files of a headless run, written on their own threads: each picture's
// files whole and in order, and the first write that fails stops the rest.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "base/fault.h"
#include "fronts/frame_files.h"
#include "support.h"

namespace orbeline {
namespace {

namespace fs = std::filesystem;

// A picture that tells itself apart: every pixel of row y is n + y.
std::unique_ptr<PictureFiles> Picture(const std::string& folder, int n) {
  auto picture = std::make_unique<PictureFiles>();
  for (int y = 0; y < Frame::height; ++y) {
    for (int x = 0; x < Frame::width; ++x) picture->frame.pixels[y][x] = uint8_t(n + y + (x & 1));
  }
  for (size_t i = 0; i < picture->palette.size(); ++i) picture->palette[i] = {uint8_t(i / 4), 0, 0};
  picture->pngPath = folder + "/frame-" + std::to_string(n) + ".png";
  picture->textPath = folder + "/frame-" + std::to_string(n) + ".json";
  picture->text = "{\"n\": " + std::to_string(n) + "}\n";
  return picture;
}

bool Written(const std::string& folder, int n) {
  const std::unique_ptr<PictureFiles> expected = Picture(folder, n);
  const test::Image image = test::ReadPng(expected->pngPath);
  const std::vector<uint8_t> pixels(&expected->frame.pixels[0][0], &expected->frame.pixels[0][0] + 64000);
  return image.indices == pixels && test::ReadFile(expected->textPath) == expected->text;
}

TEST(FrameFiles, WritesEveryPictureWholeAndStopsAtTheFirstFailure) {
  constexpr int pictures = 24, failing = 9;
  for (const int encoders : {1, 4}) {
    SCOPED_TRACE(std::to_string(encoders) + " encoders");
    // One picture alone wakes no encoder as it is added: Finish must.
    for (const int count : {1, pictures}) {
      test::TempFolder all;
      {
        FrameFiles files(encoders);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the encoders go to sleep
        for (int n = 1; n <= count; ++n) files.Add(std::move(*Picture(all.path, n)));
        files.Finish();
      }
      for (int n = 1; n <= count; ++n) EXPECT_TRUE(Written(all.path, n)) << n << " of " << count;
    }
    test::TempFolder failed;

    // The failing picture's folder is missing: the pictures before it are
    // written, none after it is begun, and its fault comes out as it was.
    std::string message;
    try {
      FrameFiles files(encoders);
      for (int n = 1; n <= pictures; ++n) {
        files.Add(std::move(*Picture(n == failing ? failed / "missing" : failed.path, n)));
      }
      files.Finish();
    } catch (const Fault& fault) {
      message = fault.where + ": " + fault.what();
    }
    EXPECT_EQ(message, "writing " + failed / "missing/frame-9.png: No such file or directory");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(failed.path)) ++entries;
    EXPECT_EQ(entries, size_t(2 * (failing - 1)));  // no later file and nothing temporary
    for (int n = 1; n < failing; ++n) EXPECT_TRUE(Written(failed.path, n)) << n;
  }
}

}  // namespace
}  // namespace orbeline
