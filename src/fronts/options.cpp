/*
 * Turns the command line into an Options in two passes. The first walks the arguments in order,
 * finds the rule for each in a table and lets it store the checked value. The second, once the
 * whole line is known, derives the mode from the options present, fills in default counts and
 * refuses combinations that conflict. Bad input leaves by a thrown UsageError, while an option
 * that settles the run at once returns before the second pass. The folder list, mapFolders, is not
 * filled in here.
 */
#include "fronts/options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

namespace orbeline {

// The defaults quoted here, 3 cycles for --record and 200 pictures for --bench, are set in
// ParseOptions and have to change together with it.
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
    "  --colours 24bit|256|16     the terminal's colours, where it says too little\n"
    "                             (by default from COLORTERM and TERM)\n"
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
    "  --window-id XID            as a screensaver: the demo in the X window XID,\n"
    "                             made by another program ($XSCREENSAVER_WINDOW\n"
    "                             does the same), until SIGTERM\n"
    "  --root                     as a screensaver: the demo on the root window\n"
    "  --help, --version\n"
    "An option's value may also follow an equals sign: --seed=5.\n"
    "\n"
    "Exit status: 0 at a key or when done, 1 on an error, 2 on a usage error.\n";

// ORBELINE_VERSION has to be a string literal, since it is joined to its neighbours at compile
// time.
const char* const versionText =
    "orbeline " ORBELINE_VERSION "\n"
    "The start-up banner, \"ORBELINE G version 2.1 by Mervo\", is the demo's own\n"
    "and stays as it was; " ORBELINE_VERSION " is the version of this program.\n";

namespace {

// A number's value without the blanks around it: ' 5' and '5 ' are 5 alike.
std::string Trimmed(const char* text) {
  // The view only narrows over the caller's text; the copy returned at the end is null-terminated,
  // which strtol and strtod need.
  std::string_view view = text;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!view.empty() && blank(view.front())) view.remove_prefix(1);
  while (!view.empty() && blank(view.back())) view.remove_suffix(1);
  return std::string(view);
}

// Both bounds are inclusive, and the whole trimmed text has to be decimal. For '12x' strtol stops
// at the x, so *end is not zero; for an empty text end never moves; a number too large for long
// sets errno. All three are refused like a value out of range.
long Whole(const std::string& option, const char* text, long low, long high) {
  // strtol sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would reject a good number.
  errno = 0;
  char* end = nullptr;
  // Needs a name of its own: end points into this string until the check is done.
  const std::string number = Trimmed(text);
  const long value = std::strtol(number.c_str(), &end, 10);
  if (errno || end == number.c_str() || *end || value < low || value > high) {
    throw UsageError(option + " needs a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + text + "'");
  }
  return value;
}

// Blanks are kept, as they can be part of a file name. The empty text, as in --maps=, is refused
// because ParseOptions reads an empty path as an option that was not given.
std::string Path(const std::string& option, const char* text) {
  if (!*text) throw UsageError("the path given to " + option + " is empty");
  return text;
}

double Seed(const char* text) {
  errno = 0;
  char* end = nullptr;
  const std::string number = Trimmed(text);
  const double seed = std::strtod(number.c_str(), &end);
  // Fractions, signs and exponents pass, so -1.5e3 is a seed. The finite check is needed because
  // strtod reads 'inf' and 'nan' without setting errno.
  if (errno || end == number.c_str() || *end || !std::isfinite(seed)) {
    throw UsageError(std::string("--seed needs a number, not '") + text + "'");
  }
  return seed;
}

// What the command line has said so far: the options, and whether --frames was among them.
struct Parsed {
  Options options;
  // Kept apart from options.frames because the default count depends on the mode, which is settled
  // only after the last argument.
  bool framesGiven = false;
};

// One option: its name, and what it does to the options with its value
// (nullptr for an option that takes none). An option that settles the run
// at once (--help, --version, --pace list) returns true.
struct OptionRule {
  std::string_view name;
  // Decides whether an argument is consumed as the value before apply runs, so a rule with true
  // here can use value without a null check.
  bool takesValue;
  // A plain function pointer is enough because the rules capture nothing: what they change is
  // reached through Parsed. name is the option as typed, for use in messages.
  bool (*apply)(Parsed&, const std::string& name, const char* value);
};

// A repeated option overwrites its earlier value, so --seed 1 --seed 2 gives 2. Rules judge their
// own value alone; conflicts between options wait until the loop in ParseOptions has seen them
// all.
const OptionRule optionRules[] = {
    {"--help", false, [](Parsed& p, const std::string&, const char*) {
       p.options.mode = Options::Mode::help;
       return true;
     }},
    {"--version", false, [](Parsed& p, const std::string&, const char*) {
       p.options.mode = Options::Mode::version;
       return true;
     }},
    {"--frames", true, [](Parsed& p, const std::string& name, const char* value) {
       p.options.frames = Whole(name, value, 1, 1000000);
       p.framesGiven = true;
       return false;
     }},
    {"--output", true, [](Parsed& p, const std::string& name, const char* value) {
       p.options.output = Path(name, value);
       return false;
     }},
    {"--maps", true, [](Parsed& p, const std::string& name, const char* value) {
       p.options.maps = Path(name, value);
       return false;
     }},
    {"--scene", true, [](Parsed& p, const std::string& name, const char* value) {
       p.options.sceneFile = Path(name, value);
       return false;
     }},
    {"--seed", true, [](Parsed& p, const std::string&, const char* value) {
       p.options.seed = Seed(value);
       return false;
     }},
    {"--pace", true, [](Parsed& p, const std::string&, const char* value) {
       // Machines are named without regard to case: 486DX2-66 is 486dx2-66.
       std::string name = value;
       // tolower is undefined for negative values other than EOF, and a plain char may be negative
       // for bytes above 127, hence the cast.
       for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
       if (name == "list") {
         p.options.mode = Options::Mode::paceList;
         return true;
       }
       p.options.pace = Pace::Named(name);
       if (!p.options.pace) {
         std::string names;
         for (std::string_view n : Pace::Names()) names += (names.empty() ? "" : ", ") + std::string(n);
         throw UsageError("--pace needs one of " + names + ", not '" + value + "'; --pace list describes them");
       }
       return false;
     }},
    {"--record", true, [](Parsed& p, const std::string& name, const char* value) {
       p.options.record = Path(name, value);
       return false;
     }},
    {"--threads", true, [](Parsed& p, const std::string& name, const char* value) {
       // The limit of 1024 keeps the narrowing to int exact, and 0 is refused because Options uses
       // it for every core.
       p.options.threads = int(Whole(name, value, 1, 1024));
       return false;
     }},
    {"--bench", false, [](Parsed& p, const std::string&, const char*) {
       // Set directly, as --bench has no value to derive the mode from; the frames, scene and
       // record modes are derived after the loop.
       p.options.mode = Options::Mode::bench;
       return false;
     }},
    {"--fullscreen", false, [](Parsed& p, const std::string&, const char*) {
       p.options.fullscreen = true;
       return false;
     }},
    {"--terminal", false, [](Parsed& p, const std::string&, const char*) {
       p.options.terminal = true;
       return false;
     }},
    {"--colours", true, [](Parsed& p, const std::string&, const char* value) {
       p.options.colours = TerminalColoursNamed(value);
       if (!p.options.colours) throw UsageError(std::string("--colours needs 24bit, 256 or 16, not '") + value + "'");
       return false;
     }},
    {"--window-id", true, [](Parsed& p, const std::string&, const char* value) {
       p.options.windowId = WindowNumber(value);
       if (!p.options.windowId) {
         throw UsageError(std::string("--window-id needs an X window's number (0x1a00007 or 27262983), not '") +
                          value + "'");
       }
       return false;
     }},
    {"--root", false, [](Parsed& p, const std::string&, const char*) {
       p.options.root = true;
       return false;
     }},
};

// Names match in full, without abbreviations. The pointer leads into the static table, so it stays
// valid after the call.
const OptionRule* RuleNamed(std::string_view name) {
  if (name == "-h") name = "--help";
  for (const OptionRule& rule : optionRules) {
    if (rule.name == name) return &rule;
  }
  return nullptr;
}

// The image type an output's extension names, matched without regard to
// case, or nullptr for none of them.
const char* ImageTypeNamed(const std::string& path) {
  const size_t dot = path.rfind('.');
  // A slash after the last dot means that the dot belongs to a folder: out.d/picture has no
  // extension, while out.d/picture.PNG yields png.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return nullptr;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  // The type texts are compared with what the callers of RefuseOtherImageType pass, so "GIF" and
  // "PNG" have to be spelled the same in both places.
  static const struct {
    const char* extension;
    const char* type;
  } types[] = {{"gif", "GIF"}, {"png", "PNG"}, {"jpg", "JPEG"}, {"jpeg", "JPEG"}, {"bmp", "BMP"}, {"webp", "WebP"}};
  for (const auto& t : types) {
    if (extension == t.extension) return t.type;
  }
  return nullptr;
}

// An output named as another image type than the one written is a mistake
// that would go unseen until the file is opened.
void RefuseOtherImageType(const std::string& option, const std::string& path, const char* written) {
  // A missing or unknown extension gives nullptr and passes, so '-' and picture.out are accepted,
  // while shot.jpg for --record is refused.
  const char* named = ImageTypeNamed(path);
  if (named && std::strcmp(named, written) != 0) {
    throw UsageError(option + " writes a " + written + " image, and '" + path + "' is named as a " + named +
                     " one: give it a ." + (std::strcmp(written, "GIF") == 0 ? "gif" : "png") + " name");
  }
}

}  // namespace

std::optional<unsigned long> WindowNumber(const char* text) {
  errno = 0;
  char* end = nullptr;
  // strtoul itself skips leading blanks and takes a sign, wrapping -1 round to the largest value,
  // so the first character has to be a digit.
  const bool digit = *text >= '0' && *text <= '9';
  // Base 0 lets the prefix choose: 0x means hexadecimal and a leading 0 octal, so 010 is window 8.
  const unsigned long number = std::strtoul(text, &end, 0);
  // Zero is X's None. The upper limit matters where unsigned long has 64 bits, since a window's
  // number fits in 32.
  if (!digit || errno || end == text || *end || number == 0 || number > 0xFFFFFFFFul) return std::nullopt;
  return number;
}

Options ParseOptions(int argc, char** argv) {
  Parsed parsed;
  Options& o = parsed.options;
  for (int i = 1; i < argc; ++i) {
    // --name=value is the same as --name value.
    std::string arg = argv[i];
    std::optional<std::string> inlineValue;
    // The split is at the first equals sign, so --output=a=b gives the path a=b. A value that is
    // present but empty, as in --maps=, still counts as given and reaches the rule.
    if (const size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string::npos) {
      inlineValue = arg.substr(equals + 1);
      arg.resize(equals);
    }
    const OptionRule* rule = RuleNamed(arg);
    if (!rule) {
      throw UsageError(arg.starts_with("-") ? "unknown option '" + arg + "'"
                                            : "'" + arg + "' is not an option: options begin with --");
    }
    const char* value = nullptr;
    if (rule->takesValue) {
      if (inlineValue) {
        // Points into inlineValue, which lasts only for this turn of the loop, so a rule has to
        // copy what it keeps.
        value = inlineValue->c_str();
      } else if (i + 1 < argc) {
        // The next argument is taken whatever it looks like: --seed -5 works, and --output --bench
        // makes --bench the path. Advancing i keeps it from being read again as an option.
        value = argv[++i];
      } else {
        throw UsageError(arg + " needs a value");
      }
    } else if (inlineValue) {
      throw UsageError(arg + " takes no value");
    }
    // Later arguments go unread and the combination checks are skipped: --help --bogus shows the
    // help, while --bogus --help is a usage error.
    if (rule->apply(parsed, arg, value)) return o;
  }
  const bool framesGiven = parsed.framesGiven;
  // The order of the branches is the precedence: bench, record, scene, frames. Each has to refuse
  // the options that belong to the branches below it and that it cannot use, or they would be
  // ignored without a word.
  if (o.mode == Options::Mode::bench) {
    if (!framesGiven) o.frames = 200;
    if (!o.output.empty()) throw UsageError("--bench writes no files");
    if (!o.sceneFile.empty()) throw UsageError("--bench and --scene do not go together");
    if (!o.record.empty()) throw UsageError("--bench and --record do not go together");
    // A pace for which Native() holds is let through, as it does not alter what is timed.
    if (o.pace && !o.pace->Native()) throw UsageError("--bench times this machine; --pace does not go with it");
  } else if (!o.record.empty()) {
    if (!o.output.empty()) throw UsageError("--record writes OUT.gif, not --output");
    if (!o.sceneFile.empty()) throw UsageError("--record and --scene do not go together");
    if (!framesGiven) o.frames = 3;
    RefuseOtherImageType("--record", o.record, "GIF");
    o.mode = Options::Mode::record;
  } else if (!o.sceneFile.empty()) {
    if (framesGiven) throw UsageError("--scene and --frames do not go together");
    if (o.output.empty()) throw UsageError("--scene needs --output OUT.png");
    RefuseOtherImageType("--scene --output", o.output, "PNG");
    o.mode = Options::Mode::scene;
  } else if (framesGiven) {
    if (o.output.empty()) throw UsageError("--frames needs --output DIR");
    if (o.output == "-") throw UsageError("--frames writes a folder of files, which standard output ('-') cannot hold");
    o.mode = Options::Mode::frames;
  } else if (!o.output.empty()) {
    // Reached when no option that uses an output was given; the mode is still demo here.
    throw UsageError("--output goes with --frames or --scene");
  }
  // Where the demo is shown: one of the window, the terminal, and the
  // screensaver's window. A screensaver's command line says --root, and its
  // settings' preview adds --window-id for the window it shows it in: that
  // window is the one.
  const std::pair<bool, const char*> displays[] = {
      {o.fullscreen, "--fullscreen"}, {o.terminal, "--terminal"},
      {o.windowId || o.root, o.windowId ? "--window-id" : "--root"}};
  // Holds the first display found, so that a second one can be reported with it. The names come in
  // the table's order: --terminal --fullscreen is reported as --fullscreen and --terminal.
  const char* chosen = nullptr;
  for (const auto& [given, name] : displays) {
    if (!given) continue;
    if (chosen) throw UsageError(std::string(chosen) + " and " + name + " do not go together");
    chosen = name;
  }
  // The mode is still demo only if no branch above and no rule changed it, so this also catches
  // --bench --terminal.
  if (o.mode != Options::Mode::demo && chosen) throw UsageError(std::string(chosen) + " is for the demo");
  // --terminal is not required: --colours alone passes in the demo mode.
  if (o.colours && (o.mode != Options::Mode::demo || o.fullscreen || o.windowId || o.root)) {
    throw UsageError("--colours is for the demo in a terminal");
  }
  return o;
}

int RenderThreads(const Options& options) {
  // Whole refuses anything below 1 for --threads, so 0 here means that the option was not given.
  if (options.threads > 0) return options.threads;
  // hardware_concurrency returns 0 when the number of cores is unknown, which would leave no
  // thread to render with.
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace orbeline
