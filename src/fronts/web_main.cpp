// The demo in a browser: a C interface for the page's script, which fetches
// the two texture maps into the file system, starts the session, steps it
// from each animation frame and draws the frame on a canvas. The same
// session as the desktop program, with its texts for a missing or rejected
// file and for a fault.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "driver/frame_cycle.h"
#include "driver/session.h"
#include "driver/start_up.h"
#include "platform/i_clock.h"
#include "driver/pace.h"
#include "render/world.h"
#include "platform/i_web.h"

using namespace orbeline;

namespace {

// The page's pace: rows are rendered for this long in each animation frame,
// or for pictureMilliseconds in the one a picture starts in (a 60 Hz frame
// less the drawing), and the start-up lines stay this long before the
// graphics mode shows.
constexpr int stepMilliseconds = 12;
constexpr int pictureMilliseconds = 15;
constexpr int bannerMilliseconds = 600;
// Of the banner's time, this long goes to rendering the first scenes on a
// copy of the demo (orbeline_warm_up).
constexpr int warmUpMilliseconds = 300;

#ifdef __EMSCRIPTEN_PTHREADS__
constexpr bool threadsBuilt = true;
#else
constexpr bool threadsBuilt = false;
#endif

struct WebDemo {
  WebPage page;
  SteadyClock clock;
  AssembledPlatform machine{page, page, clock};
  std::unique_ptr<Session> session;
  std::optional<Pace> pace;
};

WebDemo& Web() {
  static WebDemo web;
  return web;
}

// What the page reads instead of keeping copies: the frame's size, its
// pace, and the numbers of the session's states.
std::string Numbers() {
  std::string text = "{\"frameWidth\":" + std::to_string(Frame::width) +
                     ",\"frameHeight\":" + std::to_string(Frame::height) +
                     ",\"imageRows\":" + std::to_string(imageRows) +
                     ",\"stepMilliseconds\":" + std::to_string(stepMilliseconds) +
                     ",\"pictureMilliseconds\":" + std::to_string(pictureMilliseconds) +
                     ",\"bannerMilliseconds\":" + std::to_string(bannerMilliseconds) +
                     ",\"warmUpMilliseconds\":" + std::to_string(warmUpMilliseconds) + ",\"states\":{";
  const std::pair<const char*, SessionState> states[] = {
      {"rendering", SessionState::rendering}, {"picture", SessionState::picture},
      {"pausing", SessionState::pausing},     {"next", SessionState::next},
      {"waiting", SessionState::waiting},     {"ended", SessionState::ended},
  };
  for (const auto& [name, state] : states) {
    if (text.back() != '{') text += ',';
    text += "\"" + std::string(name) + "\":" + std::to_string(int(state));
  }
  return text + "}}";
}

}  // namespace

extern "C" {

// Starts the demo: banner, texture maps from the file system's current
// folder, graphics mode. seed is used when hasSeed is nonzero, else the
// clock; pause = 0 leaves out the two seconds after each picture. The rows
// of a step are rendered on threads threads (the caller's included) where
// the program was built with threads, else on the caller's.
int orbeline_start(double seed, int hasSeed, int pause, int threads) {
  WebDemo& web = Web();
  const int rowThreads = threadsBuilt ? std::max(1, threads) : 1;
  web.session = std::make_unique<Session>(
      web.machine, SessionOptions{.seed = hasSeed ? std::optional<double>(seed) : std::nullopt,
                                  .cycle = {.pause = pause != 0, .threads = rowThreads, .pace = web.pace}});
  return int(web.session->Step(0));
}

// Renders the run's next scenes on a copy of the started demo, with a frame
// and a page of its own, for about milliseconds, and returns how many
// pictures it rendered. A browser first runs the program on code compiled
// quickly and compiles the busiest functions fully while it runs, so
// without this the first pictures take several times as long as the rest.
// The run itself is left as it was.
int orbeline_warm_up(int milliseconds) {
  WebDemo& web = Web();
  if (!web.session || web.session->State() != SessionState::next || !web.session->Started()) return 0;
  int pictures = 0;
  try {
    const auto copy = std::make_unique<Demo>(*web.session->Started());
    WebPage page;
    AssembledPlatform platform(page, page, web.clock);
    FrameCycle cycle(copy->world, copy->random, copy->frame, copy->console, platform,
                     {.pause = false, .threads = 1});
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do {
      cycle.RunPicture();
      ++pictures;
    } while (std::chrono::steady_clock::now() < until);
  } catch (...) {
    // A fault in one of these scenes is the run's own to report when it comes.
  }
  return pictures;
}

// Renders at most maxRows rows of the picture, or makes one poll of the
// pause or of the wait after a fault.
int orbeline_step(int maxRows) {
  WebDemo& web = Web();
  return int(web.session ? web.session->Step(maxRows) : SessionState::ended);
}


// The pace of the pictures to come, by name (see --pace list); 0 for a name
// that is none.
int orbeline_pace(const char* name) {
  const std::optional<Pace> pace = Pace::Named(name);
  if (pace) Web().pace = pace;
  return pace.has_value();
}

// The names of the paces, separated by ", ".
const char* orbeline_paces() {
  static const std::string names = [] {
    std::string list;
    for (std::string_view name : Pace::Names()) list += (list.empty() ? "" : ", ") + std::string(name);
    return list;
  }();
  return names.c_str();
}

// The seed a page opened without one runs with: the time of day, which
// the page writes into its address so that a reload replays the run.
double orbeline_clock_seed() { return ClockSeed(Web().clock); }

void orbeline_key() { Web().page.PressKey(); }

int orbeline_graphics() { return Web().page.Graphics(); }

// The frame's colour indices, row by row (null before the start).
const uint8_t* orbeline_frame() {
  WebDemo& web = Web();
  Demo* demo = web.session ? web.session->Started() : nullptr;
  return demo ? &demo->frame.pixels[0][0] : nullptr;
}

// 256 entries of 8-bit red, green and blue.
const uint8_t* orbeline_palette() { return Web().page.Colours(); }

// The text mode's lines, UTF-8, each ending in a newline.
const char* orbeline_text() { return Web().page.Text().c_str(); }

// The render time of the last picture in seconds, as printed.
double orbeline_frame_time() {
  const WebDemo& web = Web();
  return web.session ? web.session->LastFrameTime() : 0;
}

// JSON: frameWidth, frameHeight, imageRows, stepMilliseconds,
// pictureMilliseconds, bannerMilliseconds, warmUpMilliseconds, and
// states, the number of each state the steps return by name.
const char* orbeline_numbers() {
  static const std::string numbers = Numbers();
  return numbers.c_str();
}

}  // extern "C"
