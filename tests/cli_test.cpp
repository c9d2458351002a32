// The command line as users and scripts meet it: exit statuses, messages,
// and files written whole or not at all, under failing writes, closed
// streams and too little memory too. Every run here has a stdin that never
// delivers, so a run that waited on it would not end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "pcx_file.h"
#include "support.h"

namespace orbeline {
namespace {

namespace fs = std::filesystem;
using namespace test;

const char* const setpriv = "/usr/bin/setpriv";

void WriteText(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(file) << path;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// A folder with the two maps, which others may enter and read, so that a
// run as another user can.
struct Folder : TempFolder {
  Folder() {
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    for (const char* map : {"jupiter2.pcx", "earth2.pcx"}) {
      CopyFile(std::string(GOLDEN_DIR "/") + map, *this / map);
      fs::permissions(*this / map, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
  }
};

// A FIFO that this process holds open for writing and never writes to:
// opening it to read does not wait, reading from it does.
const std::string& SilentStdin() {
  static const struct Silent {
    Silent() : path(folder / "stdin") {
      if (mkfifo(path.c_str(), 0644) == 0) writer = open(path.c_str(), O_RDWR | O_CLOEXEC);
    }
    ~Silent() { close(writer); }
    TempFolder folder;
    std::string path;
    int writer = -1;
  } silent;
  EXPECT_GE(silent.writer, 0) << "no FIFO for stdin";
  return silent.path;
}

struct RunResult {
  int status;
  std::string out, err;
  int Lines() const { return int(std::count(err.begin(), err.end(), '\n')); }
};

struct RunWith {
  std::vector<std::string> prefix;  // a program that runs orbeline: prlimit, setpriv
  std::string binary = ORBELINE_BINARY;
  std::vector<std::string> env;     // as Start takes them
};

RunResult Orbeline(const std::string& folder, std::vector<std::string> args, const RunWith& with = {}) {
  args.insert(args.begin(), with.binary);
  args.insert(args.begin(), with.prefix.begin(), with.prefix.end());
  Child child = Start(args, folder, with.env, SilentStdin());
  const int status = child.Wait(30);
  return {status, ReadFile(child.out), ReadFile(child.err)};
}

// orbeline through the shell: script gets the binary as "$0", the arguments
// as "$@".
RunResult Shell(const std::string& folder, const std::string& script, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"/bin/sh", "-c", script, ORBELINE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  Child child = Start(argv, folder, {}, SilentStdin());
  const int status = child.Wait(30);
  return {status, ReadFile(child.out), ReadFile(child.err)};
}

std::string Shown(const std::vector<std::string>& args) {
  std::string shown;
  for (const std::string& a : args) shown += " '" + a + "'";
  return shown;
}

// Every file under path, with the folders, but for the captured streams.
std::vector<std::string> Tree(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(path)) {
    const std::string name = fs::relative(e.path(), path).string();
    if (name.rfind(".child-", 0) != 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CommandLine, HelpAndVersion) {
  Folder folder;
  const RunResult help = Orbeline(folder.path, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: orbeline [OPTION]...\n", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
  const RunResult version = Orbeline(folder.path, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(std::regex_search(version.out, std::regex("^orbeline [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;
  EXPECT_NE(version.out.find("\"ORBELINE G version 2.1 by Mervo\", is the demo's own"), std::string::npos)
      << version.out;
  EXPECT_EQ(version.err, "");
}

// Usage errors: status 2, the one line that says what is wrong, nothing on
// standard output and nothing made.
TEST(CommandLine, UsageErrors) {
  Folder folder;
  const std::vector<std::string> before = Tree(folder.path);
  const std::string frames = "--frames needs a whole number from 1 to 1000000, not ";
  const std::string xid = "--window-id needs an X window's number (0x1a00007 or 27262983), not ";
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      // Values missing, empty or out of range.
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "1", "--output"}, "--output needs a value"},
      {{"--maps"}, "--maps needs a value"},
      {{"--frames", "0", "--output", "o"}, frames + "'0'"},
      {{"--frames", "-3", "--output", "o"}, frames + "'-3'"},
      {{"--frames", "1000001", "--output", "o"}, frames + "'1000001'"},
      {{"--frames", "99999999999999999999", "--output", "o"}, frames + "'99999999999999999999'"},
      {{"--frames", "2x", "--output", "o"}, frames + "'2x'"},
      {{"--frames", "1e3", "--output", "o"}, frames + "'1e3'"},
      {{"--frames", "", "--output", "o"}, frames + "''"},
      {{"--frames=", "--output", "o"}, frames + "''"},
      {{"--seed=abc"}, "--seed needs a number, not 'abc'"},
      {{"--frames", "1", "--output", "o", "--seed", "nan"}, "--seed needs a number, not 'nan'"},
      {{"--frames", "1", "--output", "o", "--seed", "inf"}, "--seed needs a number, not 'inf'"},
      {{"--frames", "1", "--output", "o", "--seed", "1e999"}, "--seed needs a number, not '1e999'"},
      {{"--threads=0", "--bench"}, "--threads needs a whole number from 1 to 1024, not '0'"},
      {{"--frames", "1", "--output", "o", "--threads", "1025"}, "--threads needs a whole number from 1 to 1024, not '1025'"},
      {{"--scene", "", "--output", "x.png"}, "the path given to --scene is empty"},
      {{"--scene=", "--output", "x.png"}, "the path given to --scene is empty"},
      {{"--frames", "1", "--output", ""}, "the path given to --output is empty"},
      {{"--frames", "1", "--output="}, "the path given to --output is empty"},
      {{"--maps", "", "--frames", "1", "--output", "o"}, "the path given to --maps is empty"},
      // Options that need, or do not go with, others.
      {{"--frames", "2"}, "--frames needs --output DIR"},
      {{"--output", "o"}, "--output goes with --frames or --scene"},
      {{"--scene", "s.json"}, "--scene needs --output OUT.png"},
      {{"--scene", "s.json", "--frames", "1", "--output", "o"}, "--scene and --frames do not go together"},
      {{"--bench", "--output", "o"}, "--bench writes no files"},
      {{"--terminal", "--frames", "1", "--output", "o"}, "--terminal is for the demo"},
      {{"--fullscreen", "--terminal"}, "--fullscreen and --terminal do not go together"},
      {{"--terminal"}, "--terminal draws on a terminal, and standard output is not one"},
      {{"--colours", "8", "--terminal"}, "--colours needs 24bit, 256 or 16, not '8'"},
      {{"--colours=", "--terminal"}, "--colours needs 24bit, 256 or 16, not ''"},
      {{"--colours", "truecolor"}, "--colours needs 24bit, 256 or 16, not 'truecolor'"},
      {{"--frames", "1", "--output", "o", "--colours", "16"}, "--colours is for the demo in a terminal"},
      {{"--fullscreen", "--colours=256"}, "--colours is for the demo in a terminal"},
      // Options that are not there, or take no value.
      {{"--frames", "1", "--output", "o", "--bogus"}, "unknown option '--bogus'"},
      {{"--colour=red"}, "unknown option '--colour'"},
      {{"extra"}, "'extra' is not an option: options begin with --"},
      {{"--help=yes"}, "--help takes no value"},
      {{"--terminal=1"}, "--terminal takes no value"},
      {{"--pace", "486"},
       "--pace needs one of native, 386dx-33, 486dx-33, 486dx2-66, pentium-100, not '486'; --pace list describes them"},
      {{"--bench", "--pace=486dx-33"}, "--bench times this machine; --pace does not go with it"},
      {{"--record", "a.gif", "--output", "o"}, "--record writes OUT.gif, not --output"},
      {{"--record="}, "the path given to --record is empty"},
      {{"--record", "a.gif", "--terminal"}, "--terminal is for the demo"},
      // Pace names in any case, numbers with blanks on either side: taken.
      {{"--pace", "486DX2-66", "--seed", " 5", "--threads", "2 ", "--terminal"},
       "--terminal draws on a terminal, and standard output is not one"},
      // An output named as another image type than the one written.
      {{"--record", "out.png"}, "--record writes a GIF image, and 'out.png' is named as a PNG one: give it a .gif name"},
      {{"--record", "a/out.WebP"}, "--record writes a GIF image, and 'a/out.WebP' is named as a WebP one: give it a .gif name"},
      {{"--scene", "s.json", "--output", "p.gif"},
       "--scene --output writes a PNG image, and 'p.gif' is named as a GIF one: give it a .png name"},
      {{"--scene", "s.json", "--output", "p.jpeg"},
       "--scene --output writes a PNG image, and 'p.jpeg' is named as a JPEG one: give it a .png name"},
      {{"--frames", "1", "--output", "-"}, "--frames writes a folder of files, which standard output ('-') cannot hold"},
      // A --maps that is not a folder, named before anything is looked for.
      {{"--maps", "nowhere", "--frames", "1", "--output", "o"}, "--maps nowhere: no such folder"},
      {{"--maps", "jupiter2.pcx", "--bench"}, "--maps jupiter2.pcx: is a file, not a folder"},
      // The screensaver's windows.
      {{"--window-id", "window"}, xid + "'window'"},
      {{"--window-id", "0"}, xid + "'0'"},
      {{"--window-id", "-5"}, xid + "'-5'"},
      {{"--window-id", "0x100000000"}, xid + "'0x100000000'"},
      {{"--window-id=0x1a0000g"}, xid + "'0x1a0000g'"},
      {{"--terminal", "--window-id", "0x200001"}, "--terminal and --window-id do not go together"},
      {{"--fullscreen", "--root"}, "--fullscreen and --root do not go together"},
      {{"--root", "--bench"}, "--root is for the demo"},
  };
  for (const auto& c : cases) {
    const RunResult run = Orbeline(folder.path, c.args);
    EXPECT_EQ(run.status, 2) << Shown(c.args);
    EXPECT_EQ(run.err, "orbeline: " + c.message + " (try --help)\n") << Shown(c.args);
    EXPECT_EQ(run.out, "") << Shown(c.args);
    EXPECT_EQ(Tree(folder.path), before) << Shown(c.args);
  }
  const RunResult environment = Orbeline(folder.path, {"--frames", "1", "--output", "o"}, {.prefix = {}, .binary = ORBELINE_BINARY, .env = {"ORBELINE_MAPS=/etc/passwd"}});
  EXPECT_EQ(environment.status, 2);
  EXPECT_EQ(environment.err, "orbeline: ORBELINE_MAPS=/etc/passwd: is a file, not a folder (try --help)\n");
  // Into a pipe, as into a file: nothing is drawn.
  const RunResult piped = Shell(folder.path, "\"$0\" --terminal | wc -c >count", {});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(ReadFile(folder / "count"), "0\n");
}

// "-", and a path that leads to the process's own standard output, write
// the bytes a file would get into the pipe; the banner goes to stderr then.
// Onto a terminal, binary data is refused.
TEST(CommandLine, StandardOutputAsAStream) {
  Folder folder;
  const std::vector<std::string> record = {"--pace", "486dx2-66", "--seed", "1", "--frames", "1"};
  ASSERT_EQ(Orbeline(folder.path, [&] { auto a = record; a.insert(a.end(), {"--record", "file.gif"}); return a; }()).status, 0);
  ASSERT_EQ(Orbeline(folder.path, {"--frames", "1", "--seed", "3", "--output", "f"}).status, 0);
  const std::vector<std::string> scene = {"--pace", "486dx2-66", "--scene", "f/frame-0001.json", "--output"};
  ASSERT_EQ(Orbeline(folder.path, [&] { auto a = scene; a.push_back("file.png"); return a; }()).status, 0);
  for (const std::string out : {"-", "/dev/stdout", "/proc/self/fd/1"}) {
    SCOPED_TRACE(out);
    const RunResult gif = Shell(folder.path, "\"$0\" \"$@\" | cat >piped.gif", [&] {
      auto a = record;
      a.insert(a.end(), {"--record", out});
      return a;
    }());
    EXPECT_EQ(gif.status, 0) << gif.err;
    EXPECT_EQ(gif.out, "");
    EXPECT_NE(gif.err.find("ORBELINE G version 2.1 by Mervo\n"), std::string::npos) << gif.err;
    EXPECT_TRUE(ReadFile(folder / "piped.gif") == ReadFile(folder / "file.gif"));
    const RunResult png = Shell(folder.path, "\"$0\" \"$@\" 2>/dev/null | cat >piped.png", [&] {
      auto a = scene;
      a.push_back(out);
      return a;
    }());
    EXPECT_EQ(png.status, 0);
    EXPECT_TRUE(ReadFile(folder / "piped.png") == ReadFile(folder / "file.png"));
    const RunResult pcx = Shell(folder.path, "\"$1\" file.png \"$2\" | cat >piped.pcx", {TEXTURE_CONVERTER, out});
    EXPECT_EQ(pcx.status, 0) << pcx.err;
    ASSERT_EQ(RunToEnd({TEXTURE_CONVERTER, "file.png", "file.pcx"}, folder.path), 0);
    EXPECT_TRUE(ReadFile(folder / "piped.pcx") == ReadFile(folder / "file.pcx"));
  }
  // script gives the run a terminal as its standard output.
  for (const char* command : {"\"$0\" --record - --seed 1", "\"$0\" --scene f/frame-0001.json --output /dev/stdout",
                              "\"$1\" file.png -"}) {
    const RunResult tty =
        Shell(folder.path, std::string("script -qec \"") + command + "\" /dev/null", {TEXTURE_CONVERTER});
    EXPECT_EQ(tty.status, 2) << command;
    EXPECT_NE(tty.out.find("standard output is a terminal"), std::string::npos) << command << "\n" << tty.out;
  }
}

// --name=value runs as --name value does.
TEST(CommandLine, ValuesAfterAnEqualsSign) {
  Folder folder;
  ASSERT_EQ(Orbeline(folder.path, {"--frames", "2", "--seed", "-2.5", "--output", "spaced"}).status, 0);
  ASSERT_EQ(Orbeline(folder.path, {"--frames=2", "--seed=-2.5", "--output=joined", "--threads=2"}).status, 0);
  for (const char* name : {"frame-0001.json", "frame-0002.json"}) {
    EXPECT_EQ(ReadFile(folder / "joined/" + name), ReadFile(folder / "spaced/" + name)) << name;
    EXPECT_FALSE(ReadFile(folder / "joined/" + name).empty()) << name;
  }
  ASSERT_EQ(Orbeline(folder.path, {"--scene=joined/frame-0001.json", "--output=one.png"}).status, 0);
  EXPECT_EQ(ReadPng(folder / "one.png").width, 320);
}

TEST(CommandLine, FramesAreReproducibleFilesWithTheirScenes) {
  Folder folder;
  for (const char* out : {"a", "b/c"}) {
    ASSERT_EQ(Orbeline(folder.path, {"--frames", "2", "--seed", "9", "--output", out, "--threads", "3"}).status, 0);
  }
  for (const char* name : {"frame-0001.png", "frame-0002.png", "frame-0001.json", "frame-0002.json"}) {
    const std::string a = ReadFile(folder / "a/" + name), b = ReadFile(folder / "b/c/" + name);
    EXPECT_FALSE(a.empty()) << name;
    // The time text differs between runs; the picture lines must not.
    if (std::string(name).ends_with(".json")) {
      EXPECT_EQ(a, b) << name;
    }
  }
  const Image a = ReadPng(folder / "a/frame-0002.png"), b = ReadPng(folder / "b/c/frame-0002.png");
  ASSERT_EQ(a.width, 320);
  ASSERT_EQ(a.height, 200);
  EXPECT_TRUE(std::equal(a.indices.begin() + 8 * 320, a.indices.end(), b.indices.begin() + 8 * 320));

  // With --seed, the scene file of a frame renders the same picture but for
  // the far floor noise (its random numbers start from the seed): base 128..131.
  ASSERT_EQ(Orbeline(folder.path, {"--scene", "a/frame-0001.json", "--output", "one.png", "--seed", "9"}).status, 0);
  const Image one = ReadPng(folder / "one.png"), first = ReadPng(folder / "a/frame-0001.png");
  for (size_t i = 8 * 320; i < one.indices.size(); ++i) {
    ASSERT_LE(std::abs(one.indices[i] - first.indices[i]), 2) << i;
  }
}

// Each frame's scene file alone gives that frame again, pixel for pixel,
// far floor noise included: at a pace even the time text is the same. A file
// without the random state reads as before, its noise from the clock.
// ORBELINE_REPRODUCED_FRAMES sets the frames (40): an emulated build runs
// fewer, each run of the program being many times slower there.
TEST(CommandLine, EachFramesSceneFileGivesItsPicture) {
  Folder folder;
  const char* framesSet = std::getenv("ORBELINE_REPRODUCED_FRAMES");
  const int frames = framesSet ? std::max(2, std::atoi(framesSet)) : 40;
  ASSERT_EQ(Orbeline(folder.path, {"--frames", std::to_string(frames), "--seed", "3", "--pace", "486dx2-66",
                                   "--output", "f"}).status, 0);
  long differing = 0;
  for (int n = 1; n <= frames; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "f/frame-%04d", n);
    const std::string scene = std::string(name) + ".json";
    ASSERT_NE(ReadFile(folder / scene).find("\"random\": \""), std::string::npos) << scene;
    ASSERT_EQ(Orbeline(folder.path, {"--scene", scene, "--output", "again.png", "--pace", "486dx2-66"}).status, 0);
    const Image frame = ReadPng(folder / (std::string(name) + ".png")), again = ReadPng(folder / "again.png");
    ASSERT_EQ(again.indices.size(), frame.indices.size());
    for (size_t i = 0; i < frame.indices.size(); ++i) differing += frame.indices[i] != again.indices[i];
  }
  EXPECT_EQ(differing, 0);

  // The same scene without its state: only the noise may differ, and does.
  std::string scene = ReadFile(folder / "f/frame-0002.json");
  const size_t at = scene.find("\"random\": ");
  scene.erase(at, scene.find(',', at) + 1 - at);
  WriteText(folder / "plain.json", scene);
  ASSERT_EQ(Orbeline(folder.path, {"--scene", "plain.json", "--output", "plain.png", "--seed", "77"}).status, 0);
  const Image plain = ReadPng(folder / "plain.png"), frame = ReadPng(folder / "f/frame-0002.png");
  long noise = 0;
  for (size_t i = 8 * 320; i < plain.indices.size(); ++i) {
    ASSERT_LE(std::abs(plain.indices[i] - frame.indices[i]), 3) << i;
    noise += plain.indices[i] != frame.indices[i];
  }
  EXPECT_GT(noise, 0);
}

// Runtime errors: status 1, one line naming the file, and nothing made or
// half written: no picture, no temporary file.
TEST(CommandLine, RuntimeErrorsNameTheFile) {
  Folder folder;
  const std::string goodScene = ReadFile(GOLDEN_DIR "/frames/frame-0001.json");
  WriteText(folder / "good.json", goodScene);
  // Exactly 1 MiB reads; one byte more is refused before reading.
  const std::string padded = goodScene + std::string((1 << 20) - goodScene.size(), ' ');
  WriteText(folder / "1mib.json", padded);
  WriteText(folder / "over.json", padded + " ");
  WriteText(folder / "huge.json", "");
  ASSERT_EQ(truncate((folder / "huge.json").c_str(), 100 << 20), 0);
  WriteText(folder / "bad.json", "{\"spheres\": []}");
  WriteText(folder / "afile", "x");
  fs::create_directory(folder / "scenes");
  fs::create_directory(folder / "taken");
  ASSERT_EQ(mkfifo((folder / "fifo.json").c_str(), 0644), 0);
  const std::vector<std::string> before = Tree(folder.path);
  const struct {
    std::vector<std::string> args;
    std::string message;  // how the line after "orbeline: " begins
  } cases[] = {
      {{"--frames", "1", "--output", "afile"}, "creating afile: Not a folder"},
      {{"--frames", "1", "--output", "afile/sub"}, "creating afile/sub: Not a folder"},
      {{"--frames", "1", "--output", "/proc/orbeline-frames"}, "creating /proc/orbeline-frames: "},
      {{"--scene", "missing.json", "--output", "x.png"}, "opening missing.json: File not found"},
      {{"--scene", "scenes", "--output", "x.png"}, "opening scenes: Not a regular file"},
      {{"--scene", "fifo.json", "--output", "x.png"}, "opening fifo.json: Not a regular file"},
      {{"--scene", "huge.json", "--output", "x.png"}, "huge.json: larger than 1 MiB, not a scene file"},
      {{"--scene", "over.json", "--output", "x.png"}, "over.json: larger than 1 MiB"},
      {{"--scene", "bad.json", "--output", "x.png"}, "bad.json: spheres: must be a list of exactly 3 spheres"},
      {{"--scene", "good.json", "--output", "taken"}, "writing taken: is a folder, not a regular file; left as it was"},
      {{"--scene", "good.json", "--output", "no/x.png"}, "writing no/x.png: No such file"},
      {{"--record", "afile/x.gif"}, "writing afile/x.gif"},
      {{"--record", "/dev/null", "--frames", "1"}, "writing /dev/null: is a character device"},
  };
  for (const auto& c : cases) {
    const RunResult run = Orbeline(folder.path, c.args);
    EXPECT_EQ(run.status, 1) << Shown(c.args);
    EXPECT_EQ(run.Lines(), 1) << Shown(c.args) << "\n" << run.err;
    EXPECT_EQ(run.err.rfind("orbeline: " + c.message, 0), 0u) << Shown(c.args) << "\n" << run.err;
    EXPECT_EQ(Tree(folder.path), before) << Shown(c.args);
  }

  const RunResult big = Orbeline(folder.path, {"--scene", "1mib.json", "--output", "x.png"});
  EXPECT_EQ(big.status, 0) << big.err;
  EXPECT_EQ(ReadPng(folder / "x.png").width, 320);
}

// A write that fails part way through a run: the frames before it stay
// whole, the one that failed is not there, nothing temporary is left.
TEST(CommandLine, FailingWritesLeaveWholeFilesOnly) {
  Folder folder;
  // A folder in the second frame's place: the run is refused before the first
  // frame, so nothing is written beside it.
  fs::create_directories(folder / "clash/frame-0002.png");
  const RunResult clash = Orbeline(folder.path, {"--frames", "3", "--seed", "4", "--output", "clash"});
  EXPECT_EQ(clash.status, 1);
  EXPECT_EQ(clash.err, "orbeline: writing frames to clash: already holds frame-* files; give a new or empty folder\n");
  EXPECT_EQ(Tree(folder / "clash"), (std::vector<std::string>{"frame-0002.png"}));

  // A file-size limit below one picture: the write fails, it does not end the run.
  RunWith fileSizeLimit;
  fileSizeLimit.prefix = {"/usr/bin/prlimit", "--fsize=5000"};
  const RunResult limited = Orbeline(folder.path, {"--frames", "2", "--output", "limited"}, fileSizeLimit);
  EXPECT_EQ(limited.status, 1);
  EXPECT_EQ(limited.err, "orbeline: writing limited/frame-0001.png: File too large\n");
  EXPECT_TRUE(fs::is_empty(folder / "limited"));

  // A folder that may not be written: its owner's rights do not reach
  // another user, so as root the run is made as nobody.
  fs::create_directory(folder / "readonly");
  fs::permissions(folder / "readonly", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
  RunWith user;
  if (geteuid() == 0) {
    if (access(setpriv, X_OK) != 0) GTEST_SKIP() << "no setpriv to run as another user";
    user.prefix = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
    // The build folder may lie where nobody cannot reach it (a 0700 home).
    user.binary = folder / "orbeline";
    fs::copy_file(ORBELINE_BINARY, user.binary);
    fs::permissions(user.binary, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  } else {
    fs::permissions(folder / "readonly", fs::perms::owner_write, fs::perm_options::remove);
  }
  const RunResult readonly = Orbeline(folder.path, {"--frames", "1", "--output", "readonly"}, user);
  EXPECT_EQ(readonly.status, 1);
  EXPECT_EQ(readonly.err, "orbeline: writing readonly/frame-0001.png: Permission denied\n");
  EXPECT_TRUE(fs::is_empty(folder / "readonly"));

  // A texture map that may not be read.
  fs::create_directory(folder / "open");
  fs::permissions(folder / "open", fs::perms::all);
  fs::permissions(folder / "earth2.pcx", fs::perms::none);
  const RunResult unreadable = Orbeline(folder.path, {"--frames", "1", "--output", "open/frames"}, user);
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_EQ(unreadable.err, "orbeline: opening earth2.pcx: Permission denied\n");
  EXPECT_FALSE(fs::exists(folder / "open/frames"));  // a failed start makes no folder
}

// Texture maps that are missing or rejected end a headless run with one line.
// A missing map names the folder searched (FOLDER below); in a folder that
// holds the maps in assets/, as a source checkout does, a second line says so.
TEST(CommandLine, BadTextureMaps) {
  const std::string hint =
      "orbeline: the texture maps are in assets/: run orbeline there (cd assets), or use 'make run'\n";
  const struct {
    const char* what;
    std::function<void(const Folder&)> change;
    std::string message;
  } cases[] = {
      {"missing", [](const Folder& f) { fs::remove(f / "earth2.pcx"); },
       "orbeline: looking for earth2.pcx in FOLDER: File not found\n"},
      {"in a checkout's root",
       [](const Folder& f) {
         fs::create_directory(f / "assets");
         for (const char* map : {"jupiter2.pcx", "earth2.pcx"}) fs::rename(f / map, f / "assets/" + map);
       },
       "orbeline: looking for jupiter2.pcx in FOLDER: File not found\n" + hint},
      {"an assets folder without the maps",
       [](const Folder& f) {
         fs::create_directory(f / "assets");
         fs::remove(f / "earth2.pcx");
       },
       "orbeline: looking for earth2.pcx in FOLDER: File not found\n"},
      {"text",
       [](const Folder& f) {
         fs::remove(f / "jupiter2.pcx");
         WriteText(f / "jupiter2.pcx", "hello\n");
       },
       "orbeline: jupiter2.pcx: not a PCX file (manufacturer byte 104, 10 is needed)\n"},
      {"a folder",
       [](const Folder& f) {
         fs::remove(f / "jupiter2.pcx");
         fs::create_directory(f / "jupiter2.pcx");
       },
       "orbeline: opening jupiter2.pcx: Not a regular file\n"},
      {"too short for the palette block",
       [](const Folder& f) {
         fs::remove(f / "earth2.pcx");
         const std::vector<uint8_t> bytes = PcxFile().Bytes();
         WriteText(f / "earth2.pcx", std::string(bytes.begin(), bytes.begin() + 700));
       },
       "orbeline: reading earth2.pcx: Bad record number\n"
       "orbeline: earth2.pcx is only 700 bytes long, so it ends early\n"},
      // A check that fails on bytes past the end says that the file ends early.
      {"cut to 1 byte",
       [](const Folder& f) { WriteText(f / "earth2.pcx", ReadFile(f / "earth2.pcx").substr(0, 1)); },
       "orbeline: earth2.pcx: PCX version 0 is not supported, 5 or later is needed; the file is only 1 byte "
       "long, so it ends early\n"},
      {"cut to 50 bytes",
       [](const Folder& f) { WriteText(f / "earth2.pcx", ReadFile(f / "earth2.pcx").substr(0, 50)); },
       "orbeline: earth2.pcx: 0 colour planes, 1 is needed; the file is only 50 bytes long, so it ends early\n"},
  };
  for (const auto& c : cases) {
    Folder folder;
    c.change(folder);
    const RunResult run = Orbeline(folder.path, {"--frames", "1", "--output", "o"});
    std::string message = c.message;
    if (const size_t at = message.find("FOLDER"); at != std::string::npos) {
      message.replace(at, 6, MapFoldersTried(folder.path));
    }
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, message) << c.what;
    EXPECT_FALSE(fs::exists(folder / "o")) << c.what;
  }
}

#ifndef __SANITIZE_ADDRESS__  // the sanitizer's shadow memory needs more address space than the limits
// Address-space limits from too small to start to enough: every run either
// renders or ends with status 1 and a message that names the lack of
// memory; none is ended by a signal (an abort from an exception that
// nobody catches, say). The smallest limits stop the dynamic loader, before
// the program runs (status 127).
TEST(CommandLine, TooLittleMemory) {
  Folder folder;
  int rendered = 0, refused = 0;
  for (int megabytes = 16; megabytes <= 160; megabytes += 4) {
    RunWith limited;
    limited.prefix = {"/usr/bin/prlimit", "--as=" + std::to_string(megabytes << 20)};
    const RunResult run = Orbeline(
        folder.path, {"--frames", "1", "--threads", "8", "--output", "out" + std::to_string(megabytes)}, limited);
    SCOPED_TRACE(std::to_string(megabytes) + " MiB: status " + std::to_string(run.status) + ", " + run.err);
    ASSERT_TRUE(run.status == 0 || run.status == 1 || run.status == 127);
    if (run.status == 1) {
      EXPECT_TRUE(run.err.find("Out of memory") != std::string::npos ||
                  run.err.find("Cannot allocate memory") != std::string::npos);
      ++refused;
    }
    rendered += run.status == 0;
  }
  EXPECT_GT(refused, 0) << "no limit was too small";
  EXPECT_GT(rendered, 0) << "no limit was large enough";
}
#endif

// Closed and broken standard output: nothing crashes, the pictures are whole.
TEST(CommandLine, ClosedAndBrokenOutput) {
  Folder folder;
  const std::vector<std::string> frames = {"--frames", "3", "--seed", "2", "--output"};
  auto args = [&](const std::string& out) {
    std::vector<std::string> a = frames;
    a.push_back(out);
    return a;
  };

  const RunResult closed = Shell(folder.path, "exec \"$0\" \"$@\" >&-", args("closed"));
  EXPECT_EQ(closed.status, 0) << closed.err;
  EXPECT_EQ(closed.err, "");

  const RunResult broken = Shell(folder.path, "{ \"$0\" \"$@\"; echo $? >status; } | head -c1 >/dev/null", args("broken"));
  EXPECT_EQ(broken.status, 0);
  EXPECT_EQ(ReadFile(folder / "status"), "0\n") << broken.err;

  for (const char* out : {"closed", "broken"}) {
    for (int n = 1; n <= 3; ++n) {
      EXPECT_EQ(ReadPng(folder / out + "/frame-000" + std::to_string(n) + ".png").width, 320) << out << " " << n;
    }
  }

  // The benchmark's summary is all it makes: when it cannot be written,
  // that is an error.
  const RunResult bench = Shell(folder.path, "exec \"$0\" \"$@\" >&-", {"--bench", "--frames", "1"});
  EXPECT_EQ(bench.status, 1);
  EXPECT_EQ(bench.Lines(), 1) << bench.err;
  EXPECT_NE(bench.err.find("standard output"), std::string::npos) << bench.err;
}

// With no display, no terminal on standard output and no --terminal, the
// demo says how to render without one, and ends.
TEST(CommandLine, DemoWithoutADisplaySaysSo) {
  Folder folder;
  RunWith noDisplay;
  noDisplay.env = {"DISPLAY", "WAYLAND_DISPLAY"};
  const RunResult run = Orbeline(folder.path, {}, noDisplay);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "orbeline: no display could be opened; without one, "
            "'orbeline --frames N --output DIR' renders pictures to files\n");
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace orbeline
