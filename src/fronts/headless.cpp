#include "fronts/headless.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "base/byte_file.h"
#include "base/fault.h"
#include "driver/session.h"
#include "fronts/frame_files.h"
#include "platform/i_clock.h"
#include "platform/i_headless.h"
#include "platform/i_picture_clock.h"
#include "platform/i_png.h"
#include "platform/i_stdio.h"
#include "platform/i_whole_file.h"
#include "scene/scene_file.h"

namespace orbeline {

namespace {

// mkdir -p; a path that exists but is no folder is an error.
void MakeFolder(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    struct stat info;
    if (stat(part.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) throw Fault("Not a folder", "creating " + path);
      continue;
    }
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      throw Fault(std::strerror(errno), "creating " + path);
    }
  }
}

// Frames added to those of an earlier run would mix two runs unnoticed, so a
// folder that holds any frame-* entry is refused before anything is rendered.
// A folder that cannot be read is left to the writes to report.
void RefuseEarlierFrames(const std::string& path) {
  DIR* folder = opendir(path.c_str());
  if (!folder) return;
  bool found = false;
  while (const dirent* entry = readdir(folder)) {
    if (std::strncmp(entry->d_name, "frame-", 6) == 0) {
      found = true;
      break;
    }
  }
  closedir(folder);
  if (found) {
    throw Fault("already holds frame-* files; give a new or empty folder", "writing frames to " + path);
  }
}

// A scene file is a few hundred bytes: anything over 1 MiB is refused
// before it is read, and no more than the length found at opening is read.
std::string ReadSceneText(const std::string& path) {
  ByteFile file(path);
  constexpr int64_t limit = 1 << 20;
  if (file.Length() > limit) throw Rejected(path, "larger than 1 MiB, not a scene file");
  std::string text(size_t(file.Length()), '\0');
  file.ReadAt(1, reinterpret_cast<uint8_t*>(text.data()), text.size());
  return text;
}

}  // namespace

bool Paced(const Options& options) { return options.pace && !options.pace->Native(); }

namespace {

// A session without a display and without the pause, whose faults go to
// the caller: nobody is there to press a key. At a period pace the clock is
// the picture's own, so the rows take the pace's time at once; the seed, if
// none is given, still comes from the machine's clock.
struct HeadlessRun {
  HeadlessRun(const Options& options, bool placeSpheres, int renderThreads)
      : machine(text, Paced(options) ? static_cast<Display&>(picture) : display,
                Paced(options) ? static_cast<Clock&>(picture) : clock),
        threads(renderThreads),
        session(machine, {.seed = options.seed,
                          .seedClock = &clock,
                          .mapFolders = options.mapFolders,
                          .cycle = {.placeSpheres = placeSpheres, .pause = false, .threads = threads,
                                    .pace = options.pace},
                          .reportFaults = false}) {
    session.Step(0);  // the start-up
  }

  Demo& demo() { return *session.Started(); }
  // Steps to the end of the next picture (no key ends a run without keys).
  void Picture() {
    for (SessionState state = SessionState::next;
         state != SessionState::picture && state != SessionState::ended;) {
      state = session.Step(imageRows);
    }
  }

  StdioText text;
  NoDisplay display;
  SteadyClock clock;
  PictureClockPlatform picture;
  AssembledPlatform machine;
  int threads;
  Session session;
};

std::string FrameName(long n, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%04ld.%s", n, extension);
  return name;
}

// Threads that encode PNG files beside the render threads: deflating a
// picture takes about as long as rendering it on a few threads.
int FileThreads(int renderThreads) { return std::max(1, renderThreads / 4); }

// Unless told the render threads, a run that writes files leaves the file
// threads cores of their own: on every core the rows and the encoding take
// turns, and a picture waits for its last rows.
int RenderThreadsBesideFiles(const Options& options) {
  const int threads = RenderThreads(options);
  return options.threads > 0 ? threads : std::max(1, threads - FileThreads(threads));
}

}  // namespace

// The files are written on threads of their own (FrameFiles) while the next
// pictures render; a fault in the rendering still leaves the pictures before
// it written, unless writing one of them failed first, which is then the
// fault reported.
int RunFrames(const Options& options) {
  RefuseEarlierFrames(options.output);
  HeadlessRun run(options, true, RenderThreadsBesideFiles(options));
  MakeFolder(options.output);  // after the maps load: a failed start leaves no folder
  FrameFiles files(FileThreads(RenderThreads(options)));
  try {
    for (long n = 1; n <= options.frames; ++n) {
      run.Picture();
      const std::string base = options.output + "/";
      const PacedTime paced{Paced(options) ? std::string(options.pace->Name()) : "", run.session.LastFrameTime()};
      files.Add({.pngPath = base + FrameName(n, "png"),
                 .frame = run.demo().frame,
                 .palette = run.demo().palette,
                 .textPath = base + FrameName(n, "json"),
                 .text = FormatSceneFile(run.demo().world.scene, Paced(options) ? &paced : nullptr,
                                         run.session.PictureRandomState())});
    }
  } catch (...) {
    files.Finish();
    throw;
  }
  files.Finish();
  return 0;
}

int RunScene(const Options& options) {
  RefuseInputAsOutput(options.sceneFile, options.output);
  const std::string text = ReadSceneText(options.sceneFile);
  HeadlessRun run(options, false, RenderThreads(options));
  const std::optional<uint64_t> random = ParseSceneFile(text, options.sceneFile, run.demo().world.scene);
  // The frame's own random numbers, unless a seed is given.
  if (random && !options.seed) run.demo().random.SetState(*random);
  run.Picture();
  WritePng(options.output, run.demo().frame, run.demo().palette);
  return 0;
}

int RunBench(const Options& options) {
  HeadlessRun run(options, true, RenderThreads(options));
  std::vector<double> sorted;
  sorted.reserve(size_t(options.frames));
  for (long n = 0; n < options.frames; ++n) {
    const auto start = std::chrono::steady_clock::now();
    run.Picture();
    sorted.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(sorted.begin(), sorted.end());
  const size_t n = sorted.size();
  const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  const bool printed = std::printf("frames %zu threads %d min %.3f ms median %.3f ms max %.3f ms\n", n,
                                   run.threads, sorted.front(), median, sorted.back()) > 0;
  if (std::fflush(stdout) != 0 || !printed) {
    throw Fault(errno ? std::strerror(errno) : "write failed", "writing the summary to standard output");
  }
  return 0;
}

}  // namespace orbeline
