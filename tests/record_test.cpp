// --record: the GIF decodes with the colour ramp as its global colour table,
// loops forever, stores bands of lines a 1/25 s apart and the pause as a
// delay; the last frame of each cycle is that cycle's --frames picture;
// --pace list and the paced --frames, whose pictures are the native ones.
#include <gtest/gtest.h>
#include <gif_lib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "driver/pace.h"
#include "palette/ramp_palette.h"
#include "support.h"

namespace orbeline {
namespace {

using namespace test;

struct Folder : TempFolder {
  Folder() {
    CopyFile(GOLDEN_DIR "/jupiter2.pcx", *this / "jupiter2.pcx");
    CopyFile(GOLDEN_DIR "/earth2.pcx", *this / "earth2.pcx");
  }
};

struct Gif {
  explicit Gif(const std::string& path) {
    int error = 0;
    file = DGifOpenFileName(path.c_str(), &error);
    if (file && DGifSlurp(file) != GIF_OK) {
      DGifCloseFile(file, &error);
      file = nullptr;
    }
  }
  ~Gif() {
    int error;
    if (file) DGifCloseFile(file, &error);
  }
  int Delay(int i) const {
    GraphicsControlBlock control;
    return DGifSavedExtensionToGCB(file, i, &control) == GIF_OK ? control.DelayTime : -1;
  }
  bool LoopsForever() const {
    const ExtensionBlock* blocks = file->SavedImages[0].ExtensionBlocks;
    const int count = file->SavedImages[0].ExtensionBlockCount;
    for (int i = 0; i + 1 < count; ++i) {
      if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11 &&
          std::memcmp(blocks[i].Bytes, "NETSCAPE2.0", 11) == 0) {
        const ExtensionBlock& loop = blocks[i + 1];
        return loop.ByteCount == 3 && loop.Bytes[0] == 1 && loop.Bytes[1] == 0 && loop.Bytes[2] == 0;
      }
    }
    return false;
  }
  GifFileType* file = nullptr;
};

// The seconds printed on each picture, from the frames' scene files.
double FrameTime(const std::string& json) {
  const size_t at = json.find("\"time\": ");
  return at == std::string::npos ? NAN : std::stod(json.substr(at + 8));
}

TEST(Record, TheGifIsWhatTheWindowShowsCycleByCycle) {
  Folder folder;
  const Palette ramp = SetRampPalette();
  for (const char* pace : {"native", "486dx2-66", "pentium-100"}) {
    SCOPED_TRACE(pace);
    const std::string frames = folder / (std::string("frames-") + pace), gif = folder / (std::string(pace) + ".gif");
    ASSERT_EQ(RunToEnd({ORBELINE_BINARY, "--frames", "3", "--seed", "1", "--pace", pace, "--output", frames},
                       folder.path),
              0);
    ASSERT_EQ(RunToEnd({ORBELINE_BINARY, "--record", gif, "--seed", "1", "--pace", pace, "--threads", "3"},
                       folder.path),
              0);
    const Gif decoded(gif);
    ASSERT_TRUE(decoded.file) << "no GIF";
    GifFileType* g = decoded.file;
    EXPECT_EQ(g->SWidth, 320);
    EXPECT_EQ(g->SHeight, 200);
    ASSERT_TRUE(g->SColorMap);
    ASSERT_EQ(g->SColorMap->ColorCount, 256);
    for (int i = 0; i < 256; ++i) {
      const GifColorType c = g->SColorMap->Colors[i];
      EXPECT_EQ(c.Red, EightBit(ramp[size_t(i)].red)) << i;
      EXPECT_EQ(c.Green, EightBit(ramp[size_t(i)].green)) << i;
      EXPECT_EQ(c.Blue, EightBit(ramp[size_t(i)].blue)) << i;
    }
    EXPECT_TRUE(decoded.LoopsForever());
    ASSERT_GT(g->ImageCount, 0);
    EXPECT_EQ(g->SavedImages[0].ImageDesc.Height, 200) << "the first frame is whole";

    // Lay the bands over each other; a cycle ends with the frame its pause
    // is the delay of.
    std::vector<uint8_t> canvas(320 * 200, 0);
    int cycle = 0, total = 0;
    double expectedTotal = 0;
    for (int i = 0; i < g->ImageCount; ++i) {
      const GifImageDesc& d = g->SavedImages[i].ImageDesc;
      ASSERT_EQ(d.Left, 0);
      ASSERT_EQ(d.Width, 320);
      ASSERT_TRUE(d.Top >= 0 && d.Height > 0 && d.Top + d.Height <= 200) << i;
      std::memcpy(&canvas[size_t(d.Top) * 320], g->SavedImages[i].RasterBits, size_t(d.Height) * 320);
      const int delay = decoded.Delay(i);
      ASSERT_GT(delay, 0) << i;
      EXPECT_EQ(delay % 4, 0) << "frame " << i << " is not on a 1/25 s step";
      total += delay;
      if (delay < 200) continue;
      ++cycle;
      ASSERT_LE(cycle, 3);
      char name[32];
      std::snprintf(name, sizeof name, "/frame-%04d.", cycle);
      const Image png = ReadPng(frames + name + "png");
      ASSERT_EQ(png.indices.size(), canvas.size());
      for (int line = 20; line <= 179; ++line) {
        ASSERT_EQ(std::memcmp(&canvas[size_t(line) * 320], &png.indices[size_t(line) * 320], 320), 0)
            << "cycle " << cycle << ", line " << line;
      }
      // At a period pace the printed time, too, is the one --frames printed
      // (native --frames prints this machine's time).
      if (std::string(pace) != "native") {
        EXPECT_EQ(std::memcmp(canvas.data(), png.indices.data(), 8 * 320), 0) << "time text of cycle " << cycle;
      }
      const double seconds = FrameTime(ReadFile(frames + name + "json"));
      expectedTotal += (std::string(pace) == "native" ? 0 : std::round(seconds * 100)) + 201;
    }
    EXPECT_EQ(cycle, 3);
    // The pictures' times and the pauses, to the next 1/25 s step.
    EXPECT_EQ(total, int(std::ceil(expectedTotal / 4)) * 4);
    if (std::string(pace) == "native") {
      EXPECT_EQ(g->ImageCount, 3) << "a native picture comes at once";
    }
  }
}

TEST(Record, PacedFramesAreTheNativePicturesWithTheirPeriodTime) {
  Folder folder;
  ASSERT_EQ(RunToEnd({ORBELINE_BINARY, "--frames", "2", "--seed", "5", "--output", "native"}, folder.path), 0);
  ASSERT_EQ(RunToEnd({ORBELINE_BINARY, "--frames", "2", "--seed", "5", "--pace", "386dx-33", "--output", "period"},
                     folder.path),
            0);
  for (const char* name : {"/frame-0001", "/frame-0002"}) {
    const Image native = ReadPng(folder / "native" + name + ".png"), period = ReadPng(folder / "period" + name + ".png");
    ASSERT_EQ(native.indices.size(), 64000u);
    ASSERT_EQ(period.indices.size(), 64000u);
    EXPECT_TRUE(std::equal(native.indices.begin() + 20 * 320, native.indices.begin() + 180 * 320,
                           period.indices.begin() + 20 * 320))
        << name;
    const double seconds = FrameTime(ReadFile(folder / "period" + name + ".json"));
    EXPECT_GT(seconds, 1) << name << ": a 386 takes seconds";
    EXPECT_TRUE(std::isnan(FrameTime(ReadFile(folder / "native" + name + ".json")))) << "native frames keep no time";
  }
}

// A recording that fails while it renders (here, at start-up) is reported as
// itself and leaves no file, not even the temporary one.
TEST(Record, AFailedRecordingLeavesNothing) {
  TempFolder folder;
  Child child = Start({ORBELINE_BINARY, "--record", "x.gif"}, folder.path);
  EXPECT_EQ(child.Wait(10), 1);
  EXPECT_NE(ReadFile(child.err).find("jupiter2.pcx"), std::string::npos) << ReadFile(child.err);
  EXPECT_NE(ReadFile(child.err).find("File not found"), std::string::npos) << ReadFile(child.err);
  for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
    EXPECT_EQ(entry.path().filename().string().find("x.gif"), std::string::npos) << entry.path();
  }
}

// The README's recording is what its command makes.
TEST(Record, TheReadmeRecordingIsCurrent) {
  TempFolder folder;
  CopyFile(ASSETS_DIR "/jupiter2.pcx", folder / "jupiter2.pcx");
  CopyFile(ASSETS_DIR "/earth2.pcx", folder / "earth2.pcx");
  ASSERT_EQ(RunToEnd({ORBELINE_BINARY, "--record", "orbeline.gif", "--pace", "486dx2-66", "--seed", "1"}, folder.path),
            0);
  EXPECT_TRUE(ReadFile(folder / "orbeline.gif") == ReadFile(SOURCE_DIR "/../docs/orbeline.gif"))
      << "docs/orbeline.gif is not what the README's command makes now: make it again in assets/ with "
         "../build/orbeline --record ../docs/orbeline.gif --pace 486dx2-66 --seed 1";
}

TEST(Record, PaceListNamesEveryPace) {
  Folder folder;
  Child child = Start({ORBELINE_BINARY, "--pace", "list"}, folder.path);
  ASSERT_EQ(child.Wait(10), 0);
  EXPECT_EQ(ReadFile(child.out), Pace::List());
  EXPECT_EQ(ReadFile(child.err), "");
}

}  // namespace
}  // namespace orbeline
