// Every program that writes files, ended by SIGINT, SIGTERM or SIGHUP at a
// random moment, dies by that signal and leaves no temporary file: each
// target holds its old bytes or is complete.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support.h"

namespace orbeline {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempFolder;

const std::string oldBytes = "the old file";

void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(file) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// A grey noise picture large enough that converting it takes a while.
void WriteNoisePng(const std::string& path, int size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(file);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
  png_init_io(png, file);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, png_uint_32(size), png_uint_32(size), 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::mt19937 noise(5);
  std::vector<png_byte> row(static_cast<size_t>(size));
  for (int y = 0; y < size; ++y) {
    for (png_byte& b : row) b = png_byte(noise());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

bool EndsWith(const std::string& bytes, const std::string& tail) {
  return bytes.size() >= tail.size() && bytes.compare(bytes.size() - tail.size(), tail.size(), tail) == 0;
}

// A whole output of its kind, by its first bytes and its end.
bool Complete(const std::string& path) {
  const std::string bytes = ReadFile(path);
  if (path.ends_with(".gif")) return bytes.starts_with("GIF89a") && EndsWith(bytes, ";");
  if (path.ends_with(".png")) return bytes.starts_with("\x89PNG") && EndsWith(bytes, std::string("IEND\xAE\x42\x60\x82"));
  if (path.ends_with(".json")) return bytes.starts_with("{") && EndsWith(bytes, "}\n");
  if (path.ends_with(".pcx")) return bytes.size() > 769 && bytes[0] == 10 && bytes[bytes.size() - 769] == 12;
  return false;
}

TEST(Interrupted, LeavesNoTemporaryFileAndEndsByTheSignal) {
  TempFolder folder;
  test::CopyFile(ASSETS_DIR "/jupiter2.pcx", folder / "jupiter2.pcx");
  test::CopyFile(ASSETS_DIR "/earth2.pcx", folder / "earth2.pcx");
  test::CopyFile(GOLDEN_DIR "/frames/frame-0001.json", folder / "scene.json");
  WriteNoisePng(folder / "noise.png", 3000);
  const std::string out = folder / "out";

  // Each mode with its targets (an existing one starts with oldBytes) and
  // the span of moments the signal is sent in, about the run's length.
  const struct {
    const char* mode;
    std::vector<std::string> argv;
    std::vector<std::string> targets;
    int spanMs;
  } modes[] = {
      {"--frames", {ORBELINE_BINARY, "--frames", "400", "--seed", "1", "--output", out + "/frames"}, {}, 800},
      {"--record", {ORBELINE_BINARY, "--record", out + "/r.gif", "--frames", "30", "--pace", "386dx-33"},
       {"r.gif"}, 400},
      {"--scene", {ORBELINE_BINARY, "--scene", "scene.json", "--output", out + "/s.png", "--threads", "1"},
       {"s.png"}, 40},
      {"orbeline-texture", {TEXTURE_CONVERTER, "noise.png", out + "/t.pcx"}, {"t.pcx"}, 200},
      {"orbeline-maps", {TEXTURE_GENERATOR, out}, {"jupiter2.pcx", "earth2.pcx"}, 80},
  };
  std::mt19937 moments(23);
  int interrupted = 0, runs = 0;
  for (const auto& m : modes) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      for (int repeat = 0; repeat < 2; ++repeat) {
        SCOPED_TRACE(std::string(m.mode) + " " + strsignal(signal) + " #" + std::to_string(repeat));
        fs::remove_all(out);
        fs::create_directory(out);
        for (const std::string& t : m.targets) WriteFile(out + "/" + t, oldBytes);
        const int delayMs = std::uniform_int_distribution<int>(0, m.spanMs)(moments);
        test::Child child = test::Start(m.argv, folder.path);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(child.pid, signal);
        const int status = child.Wait(60);
        ++runs;
        // Done before the signal came (status 0), or ended by it.
        if (status != 0) {
          EXPECT_EQ(status, 128 + signal) << "after " << delayMs << " ms\n" << ReadFile(child.err);
          ++interrupted;
        }
        for (const auto& entry : fs::recursive_directory_iterator(out)) {
          const std::string name = entry.path().filename().string();
          EXPECT_FALSE(name.starts_with(".")) << "left behind: " << entry.path() << " after " << delayMs << " ms";
          if (entry.is_regular_file() && !name.starts_with(".")) {
            const bool old = ReadFile(entry.path()) == oldBytes;
            EXPECT_TRUE(old || Complete(entry.path())) << entry.path() << " is neither old nor whole";
            EXPECT_TRUE(status != 0 || !old) << entry.path() << " not written by a run that ended";
          }
        }
      }
    }
  }
  // Most runs are cut short, or the table tests nothing.
  EXPECT_GE(interrupted, runs / 2) << interrupted << " of " << runs << " runs interrupted";
}

}  // namespace
}  // namespace orbeline
