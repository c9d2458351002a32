// The command line as users and scripts meet it: exit statuses, messages,
// and files written whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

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

TEST(CommandLine, HelpVersionAndUsageErrors) {
  Folder folder;
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"--help"}, 0},
      {{"--version"}, 0},
      {{"--bogus"}, 2},
      {{"--frames"}, 2},
      {{"--frames", "0", "--output", "o"}, 2},
      {{"--frames", "-3", "--output", "o"}, 2},
      {{"--frames", "1000001", "--output", "o"}, 2},
      {{"--frames", "2x", "--output", "o"}, 2},
      {{"--frames", "2"}, 2},
      {{"--seed", "abc"}, 2},
      {{"--scene", "s.json"}, 2},
      {{"--threads", "0", "--bench"}, 2},
      {{"--fullscreen", "--terminal"}, 2},
      {{"--maps"}, 2},
      {{"--maps", "", "--frames", "1", "--output", "o"}, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{ORBELINE_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Child child = Start(argv, folder.path);
    EXPECT_EQ(child.Wait(10), c.status) << c.args[0];
    if (c.status == 2) {
      const std::string err = ReadFile(child.err);
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
      EXPECT_FALSE(std::filesystem::exists(folder / "o"));
    }
  }
}

// Usage errors that say exactly what is wrong, the --name=value form among them.
TEST(CommandLine, UsageMessages) {
  Folder folder;
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--scene", "", "--output", "x.png"}, "the path given to --scene is empty"},
      {{"--scene=", "--output", "x.png"}, "the path given to --scene is empty"},
      {{"--frames", "1", "--output="}, "the path given to --output is empty"},
      {{"--seed=abc"}, "--seed needs a number, not 'abc'"},
      {{"--frames=", "--output", "o"}, "--frames needs a whole number from 1 to 1000000, not ''"},
      {{"--threads=0", "--bench"}, "--threads needs a whole number from 1 to 1024, not '0'"},
      {{"--help=yes"}, "--help takes no value"},
      {{"--terminal=1"}, "--terminal takes no value"},
      {{"--colour=red"}, "unknown option '--colour'"},
      {{"--terminal"}, "--terminal draws on a terminal, and standard output is not one"},
      {{"--pace", "486"},
       "--pace needs one of native, 386dx-33, 486dx-33, 486dx2-66, pentium-100, not '486' (--pace list describes them)"},
      {{"--bench", "--pace=486dx-33"}, "--bench times this machine; --pace does not go with it"},
      {{"--record", "a.gif", "--output", "o"}, "--record writes OUT.gif, not --output"},
      {{"--record="}, "the path given to --record is empty"},
      {{"--record", "a.gif", "--terminal"}, "--terminal is for the demo"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{ORBELINE_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Child child = Start(argv, folder.path);
    EXPECT_EQ(child.Wait(10), 2) << c.args[0];
    EXPECT_EQ(ReadFile(child.err), "orbeline: " + std::string(c.message) + " (try --help)\n") << c.args[0];
    EXPECT_EQ(ReadFile(child.out), "") << c.args[0];
  }
  // Into a pipe, as into a file: nothing is drawn.
  ASSERT_EQ(RunToEnd({"/bin/sh", "-c", std::string("'") + ORBELINE_BINARY + "' --terminal | wc -c >count", "sh"},
                     folder.path),
            0);
  EXPECT_EQ(ReadFile(folder / "count"), "0\n");
}

TEST(CommandLine, VersionNamesTheProductAndTheBanner) {
  Folder folder;
  Child child = Start({ORBELINE_BINARY, "--version"}, folder.path);
  ASSERT_EQ(child.Wait(10), 0);
  const std::string out = ReadFile(child.out);
  EXPECT_TRUE(std::regex_search(out, std::regex("^orbeline [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << out;
  EXPECT_NE(out.find("\"ORBELINE G version 2.1 by Mervo\", is the demo's own"), std::string::npos) << out;
}

// --name=value runs as --name value does.
TEST(CommandLine, ValuesAfterAnEqualsSign) {
  Folder folder;
  ASSERT_EQ(RunToEnd({ORBELINE_BINARY, "--frames", "2", "--seed", "-2.5", "--output", "spaced"}, folder.path), 0);
  ASSERT_EQ(RunToEnd({ORBELINE_BINARY, "--frames=2", "--seed=-2.5", "--output=joined", "--threads=2"}, folder.path),
            0);
  for (const char* name : {"frame-0001.json", "frame-0002.json"}) {
    EXPECT_EQ(ReadFile(folder / "joined/" + name), ReadFile(folder / "spaced/" + name)) << name;
    EXPECT_FALSE(ReadFile(folder / "joined/" + name).empty()) << name;
  }
  ASSERT_EQ(RunToEnd({ORBELINE_BINARY, "--scene=joined/frame-0001.json", "--output=one.png"}, folder.path), 0);
  EXPECT_EQ(ReadPng(folder / "one.png").width, 320);
}

TEST(CommandLine, FramesAreReproducibleFilesWithTheirScenes) {
  Folder folder;
  for (const char* out : {"a", "b/c"}) {
    ASSERT_EQ(RunToEnd({ORBELINE_BINARY, "--frames", "2", "--seed", "9", "--output", out, "--threads", "3"},
                  folder.path),
              0);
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

  // The scene file of a frame renders the same picture, but for the far
  // floor noise (its random numbers start elsewhere): base 128..131.
  ASSERT_EQ(RunToEnd({ORBELINE_BINARY, "--scene", "a/frame-0001.json", "--output", "one.png", "--seed", "9"},
                folder.path),
            0);
  const Image one = ReadPng(folder / "one.png"), first = ReadPng(folder / "a/frame-0001.png");
  for (size_t i = 8 * 320; i < one.indices.size(); ++i) {
    ASSERT_LE(std::abs(one.indices[i] - first.indices[i]), 2) << i;
  }
}

TEST(CommandLine, RuntimeErrorsGiveOneLineAndWriteNothing) {
  Folder folder;
  std::filesystem::create_directory(folder / "readonly");
  std::filesystem::permissions(folder / "readonly", std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_exec);
  { std::FILE* f = std::fopen((folder / "afile").c_str(), "w"); std::fputs("x", f); std::fclose(f); }
  { std::FILE* f = std::fopen((folder / "bad.json").c_str(), "w"); std::fputs("{\"spheres\": []}", f); std::fclose(f); }
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--frames", "1", "--output", "afile"}, "afile"},
      {{"--frames", "1", "--output", "afile/sub"}, "afile"},
      {{"--scene", "missing.json", "--output", "x.png"}, "missing.json"},
      {{"--scene", "bad.json", "--output", "x.png"}, "bad.json: spheres"},
      {{"--record", "afile/x.gif"}, "afile"},
      {{"--record", "/dev/null", "--frames", "1"}, "/dev/null"},
  };
  if (geteuid() != 0) cases[0] = {{"--frames", "1", "--output", "readonly"}, "readonly"};
  for (const Case& c : cases) {
    std::vector<std::string> argv{ORBELINE_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Child child = Start(argv, folder.path);
    EXPECT_EQ(child.Wait(10), 1) << c.args[1];
    const std::string err = ReadFile(child.err);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "x.png"));
  EXPECT_TRUE(std::filesystem::is_empty(folder / "readonly"));
}

TEST(CommandLine, DemoWithoutADisplaySaysSo) {
  Folder folder;
  Child child = Start({ORBELINE_BINARY}, folder.path, {"DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(child.Wait(10), 1);
  EXPECT_NE(ReadFile(child.err).find("--frames N --output DIR"), std::string::npos);
}

}  // namespace
}  // namespace orbeline
