#include "fronts/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace orbeline {

const char* const usageText =
    "Usage: orbeline [OPTION]...\n"
    "Ray-traces three mirrored spheres over a striped floor, a new scene every\n"
    "cycle, until a key is pressed. Reads the texture maps jupiter2.pcx and\n"
    "earth2.pcx, each from the first of these folders that has it: the current\n"
    "folder, the --maps folder (or $ORBELINE_MAPS), the installed data folder.\n"
    "\n"
    "  (no option)                the demo in a window\n"
    "  --fullscreen               the demo on the whole screen\n"
    "  --terminal                 the demo in this terminal\n"
    "  --frames N --output DIR    N pictures without a display: DIR/frame-0001.png\n"
    "                             and DIR/frame-0001.json (its scene), ...;\n"
    "                             DIR must be new or hold no frame-* files\n"
    "  --scene FILE --output OUT  one picture of the scene in FILE, to OUT (PNG)\n"
    "  --record OUT.gif [--frames N]\n"
    "                             N cycles (3 by default) as the window shows them,\n"
    "                             at the pace's time and without waiting, to an\n"
    "                             animated GIF\n"
    "  --bench [--frames N]       time N pictures (200 by default), print a summary\n"
    "  --pace MACHINE             draw each picture as fast as a period PC would:\n"
    "                             386dx-33, 486dx-33, 486dx2-66, pentium-100, or\n"
    "                             native (the default); --pace list describes them\n"
    "  --seed S                   start the random numbers from S, not the clock\n"
    "  --threads T                render with T threads (default: every core)\n"
    "  --maps DIR                 look for the texture maps in DIR after the\n"
    "                             current folder\n"
    "  --help, --version\n"
    "An option's value may also follow an equals sign: --seed=5.\n"
    "\n"
    "Exit status: 0 at a key or when done, 1 on an error, 2 on a usage error.\n";

const char* const versionText =
    "orbeline " ORBELINE_VERSION "\n"
    "The start-up banner, \"ORBELINE G version 2.1 by Mervo\", is the demo's own\n"
    "and stays as it was; " ORBELINE_VERSION " is the version of this program.\n";

namespace {

long Whole(const std::string& option, const char* text, long low, long high) {
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (errno || end == text || *end || value < low || value > high) {
    throw UsageError(option + " needs a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + text + "'");
  }
  return value;
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
  Options o;
  bool framesGiven = false;
  for (int i = 1; i < argc; ++i) {
    // --name=value is the same as --name value.
    std::string arg = argv[i];
    std::optional<std::string> inlineValue;
    if (const size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string::npos) {
      inlineValue = arg.substr(equals + 1);
      arg.resize(equals);
      const bool takesValue = arg == "--frames" || arg == "--output" || arg == "--scene" ||
                              arg == "--seed" || arg == "--threads" || arg == "--maps" ||
                              arg == "--pace" || arg == "--record";
      const bool takesNone = arg == "--help" || arg == "--version" || arg == "--bench" ||
                             arg == "--fullscreen" || arg == "--terminal";
      if (takesNone) throw UsageError(arg + " takes no value");
      if (!takesValue) throw UsageError("unknown option '" + arg + "'");
    }
    auto value = [&]() -> const char* {
      if (inlineValue) return inlineValue->c_str();
      if (i + 1 >= argc) throw UsageError(arg + " needs a value");
      return argv[++i];
    };
    auto path = [&]() -> std::string {
      std::string text = value();
      if (text.empty()) throw UsageError("the path given to " + arg + " is empty");
      return text;
    };
    if (arg == "--help" || arg == "-h") {
      o.mode = Options::Mode::help;
      return o;
    } else if (arg == "--version") {
      o.mode = Options::Mode::version;
      return o;
    } else if (arg == "--frames") {
      o.frames = Whole(arg, value(), 1, 1000000);
      framesGiven = true;
    } else if (arg == "--output") {
      o.output = path();
    } else if (arg == "--maps") {
      o.maps = path();
    } else if (arg == "--scene") {
      o.sceneFile = path();
    } else if (arg == "--seed") {
      const char* text = value();
      errno = 0;
      char* end = nullptr;
      const double seed = std::strtod(text, &end);
      if (errno || end == text || *end || !std::isfinite(seed)) {
        throw UsageError(std::string("--seed needs a number, not '") + text + "'");
      }
      o.seed = seed;
    } else if (arg == "--pace") {
      const std::string name = value();
      if (name == "list") {
        o.mode = Options::Mode::paceList;
        return o;
      }
      o.pace = Pace::Named(name);
      if (!o.pace) {
        std::string names;
        for (std::string_view n : Pace::Names()) names += (names.empty() ? "" : ", ") + std::string(n);
        throw UsageError("--pace needs one of " + names + ", not '" + name + "' (--pace list describes them)");
      }
    } else if (arg == "--record") {
      o.record = path();
    } else if (arg == "--threads") {
      o.threads = int(Whole(arg, value(), 1, 1024));
    } else if (arg == "--bench") {
      o.mode = Options::Mode::bench;
    } else if (arg == "--fullscreen") {
      o.fullscreen = true;
    } else if (arg == "--terminal") {
      o.terminal = true;
    } else {
      throw UsageError("unknown option '" + arg + "'");
    }
  }
  if (o.mode == Options::Mode::bench) {
    if (!framesGiven) o.frames = 200;
    if (!o.output.empty()) throw UsageError("--bench writes no files");
    if (!o.sceneFile.empty()) throw UsageError("--bench and --scene do not go together");
    if (!o.record.empty()) throw UsageError("--bench and --record do not go together");
    if (o.pace && !o.pace->Native()) throw UsageError("--bench times this machine; --pace does not go with it");
  } else if (!o.record.empty()) {
    if (!o.output.empty()) throw UsageError("--record writes OUT.gif, not --output");
    if (!o.sceneFile.empty()) throw UsageError("--record and --scene do not go together");
    if (!framesGiven) o.frames = 3;
    o.mode = Options::Mode::record;
  } else if (!o.sceneFile.empty()) {
    if (framesGiven) throw UsageError("--scene and --frames do not go together");
    if (o.output.empty()) throw UsageError("--scene needs --output OUT.png");
    o.mode = Options::Mode::scene;
  } else if (framesGiven) {
    if (o.output.empty()) throw UsageError("--frames needs --output DIR");
    o.mode = Options::Mode::frames;
  } else if (!o.output.empty()) {
    throw UsageError("--output goes with --frames or --scene");
  }
  if (o.fullscreen && o.terminal) throw UsageError("--fullscreen and --terminal do not go together");
  if (o.mode != Options::Mode::demo && (o.fullscreen || o.terminal)) {
    throw UsageError(std::string(o.fullscreen ? "--fullscreen" : "--terminal") + " is for the demo");
  }
  return o;
}

}  // namespace orbeline
