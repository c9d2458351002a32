/*
 * Runs the frame cycle without a pause, for numbered pictures with their scenes, for one scene
 * read from a file, or for timings. Each run builds a platform and a demo, calls StartUp, and only
 * then makes the FrameCycle, which works on the demo's world, random state, frame and console by
 * reference. RunPicture leaves the finished picture in that shared frame, where the PNG writer
 * picks it up. Nothing is caught here, so faults and rejections go to the caller.
 */
#include "driver/headless.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "driver/frame_cycle.h"
#include "driver/scene_file.h"
#include "driver/start_up.h"
#include "platform/fault.h"
#include "platform/i_headless.h"
#include "platform/i_png.h"

namespace orbeline {

namespace {

// mkdir -p; a path that exists but is no folder is an error.
void MakeFolder(const std::string& path) {
  // Each prefix that ends before a slash or at the end is made in turn: "a/b" gives "a", then
  // "a/b". Starting at 1 keeps the root slash of an absolute path from giving an empty prefix.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    struct stat info;
    if (stat(part.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) throw Fault("Not a folder", "creating " + path);
      continue;
    }
    // EEXIST is accepted because another process may make the folder between the stat and this
    // call.
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      throw Fault(std::strerror(errno), "creating " + path);
    }
  }
}

std::string ReadWholeFile(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    throw Fault(errno == EACCES ? "Permission denied" : "File not found", "opening " + path);
  }
  if (!S_ISREG(info.st_mode)) throw Fault("Not a regular file", "opening " + path);
  constexpr off_t limit = 1 << 20;  // a scene file is a few hundred bytes
  if (info.st_size > limit) throw Rejected(path, "larger than 1 MiB, not a scene file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Fault(std::strerror(errno), "opening " + path);
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw Fault("Device I/O error", "reading " + path);
  return text.str();
}

std::string FrameName(long n, const char* extension) {
  char name[32];
  // Four digits are a minimum width: 7 gives frame-0007.png, 12345 gives frame-12345.png.
  std::snprintf(name, sizeof name, "frame-%04ld.%s", n, extension);
  return name;
}

}  // namespace

int RenderThreads(const Options& options) {
  if (options.threads > 0) return options.threads;
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

int RunFrames(const Options& options) {
  HeadlessPlatform platform;
  auto demo = std::make_unique<Demo>();
  StartUp(*demo, platform, options.seed);
  MakeFolder(options.output);  // after the maps load: a failed start leaves no folder
  FrameCycle cycle(demo->world, demo->random, demo->frame, demo->console, platform,
                   {.placeSpheres = true, .pause = false, .threads = RenderThreads(options)});
  for (long n = 1; n <= options.frames; ++n) {
    cycle.RunPicture();
    const std::string base = options.output + "/";
    WritePng(base + FrameName(n, "png"), demo->frame, demo->palette);
    // The scene still holds this picture's spheres, as new ones are placed only when the next
    // picture begins.
    WriteTextFile(base + FrameName(n, "json"), FormatSceneFile(demo->world.scene));
  }
  return 0;
}

int RunScene(const Options& options) {
  const std::string text = ReadWholeFile(options.sceneFile);
  HeadlessPlatform platform;
  auto demo = std::make_unique<Demo>();
  StartUp(*demo, platform, options.seed);
  // Parsed after StartUp, into the scene it set up, and before the cycle is made, whose renderer
  // is built from the world.
  ParseSceneFile(text, options.sceneFile, demo->world.scene);
  FrameCycle cycle(demo->world, demo->random, demo->frame, demo->console, platform,
                   {.placeSpheres = false, .pause = false, .threads = RenderThreads(options)});
  cycle.RunPicture();
  WritePng(options.output, demo->frame, demo->palette);
  return 0;
}

int RunBench(const Options& options) {
  HeadlessPlatform platform;
  auto demo = std::make_unique<Demo>();
  StartUp(*demo, platform, options.seed);
  const int threads = RenderThreads(options);
  FrameCycle cycle(demo->world, demo->random, demo->frame, demo->console, platform,
                   {.placeSpheres = true, .pause = false, .threads = threads});
  std::vector<double> times;
  times.reserve(size_t(options.frames));
  for (long n = 0; n < options.frames; ++n) {
    const auto start = std::chrono::steady_clock::now();
    cycle.RunPicture();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  const size_t n = sorted.size();
  // Needs at least one time. Five times give sorted[2]; four give the mean of sorted[1] and
  // sorted[2].
  const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  const bool printed = std::printf("frames %zu threads %d min %.3f ms median %.3f ms max %.3f ms\n", n,
                                   threads, sorted.front(), median, sorted.back()) > 0;
  // Output is buffered, so a full disk may show only at the flush; both results are checked.
  if (std::fflush(stdout) != 0 || !printed) {
    throw Fault(errno ? std::strerror(errno) : "write failed", "writing the summary to standard output");
  }
  return 0;
}

}  // namespace orbeline
