// The installed program: a tree made by cmake --install, run from folders
// that hold no maps, and where it looks for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support.h"

namespace fs = std::filesystem;

namespace orbeline {
namespace {

using namespace test;

// This build installed into root/prefix.
struct Installed : TempFolder {
  Installed() {
    const int status = RunToEnd({CMAKE_PROGRAM, "--install", BUILD_DIR, "--prefix", prefix()}, path);
    EXPECT_EQ(status, 0) << "cmake --install";
  }
  std::string prefix() const { return *this / "prefix"; }
  std::string program() const { return prefix() + "/bin/orbeline"; }
  std::string data() const { return (fs::path(prefix() + "/bin") / DATA_FROM_PROGRAM).lexically_normal().string(); }
};

// Two runs' frames: the same pictures below the time text, the same scenes.
void ExpectSameFrames(const std::string& a, const std::string& b) {
  for (const char* name : {"frame-0001", "frame-0002"}) {
    const Image x = ReadPng(a + "/" + name + ".png"), y = ReadPng(b + "/" + name + ".png");
    ASSERT_EQ(x.width, 320) << a << "/" << name;
    ASSERT_EQ(y.width, 320) << b << "/" << name;
    EXPECT_TRUE(std::equal(x.indices.begin() + 8 * 320, x.indices.end(), y.indices.begin() + 8 * 320)) << name;
    EXPECT_EQ(ReadFile(a + "/" + name + ".json"), ReadFile(b + "/" + name + ".json")) << name;
  }
}

TEST(Install, InstalledProgramRendersTheBuildTreesFramesFromAnyFolderAndAfterAMove) {
  Installed tree;
  for (const std::string file :
       {"bin/orbeline", "bin/orbeline-texture", "share/orbeline/jupiter2.pcx", "share/orbeline/earth2.pcx",
        "share/man/man6/orbeline.6.gz", "share/man/man1/orbeline-texture.1.gz",
        "share/icons/hicolor/128x128/apps/orbeline.png", "share/doc/orbeline/README.md",
        "share/doc/orbeline/copyright", "share/doc/orbeline/docs/orbeline.gif", "share/doc/orbeline/docs/pace.md",
        "share/xscreensaver/config/orbeline.xml"}) {
    EXPECT_TRUE(fs::is_regular_file(tree.prefix() + "/" + file)) << file;
  }
  EXPECT_EQ(tree.data(), tree.prefix() + "/share/orbeline");
  const std::vector<std::string> noMaps = {"ORBELINE_MAPS"};
  const std::vector<std::string> args = {"--frames", "2", "--seed", "1", "--output"};
  auto run = [&](const std::string& program, const std::string& folder, const std::string& out) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(out);
    EXPECT_EQ(RunToEnd(argv, folder, noMaps), 0) << program << " in " << folder;
  };
  // The build tree's program in assets/; its captured output goes to the
  // temporary folder, not into the source tree.
  {
    std::vector<std::string> argv{"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", ASSETS_DIR, ORBELINE_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(tree / "reference");
    ASSERT_EQ(RunToEnd(argv, tree.path, noMaps), 0);
  }

  const std::string empty = tree / "empty";
  fs::create_directory(empty);
  run(tree.program(), empty, tree / "installed");
  ExpectSameFrames(tree / "reference", tree / "installed");

  const std::string moved = tree / "moved/elsewhere";
  fs::create_directories(moved);
  fs::rename(tree.prefix(), moved + "/prefix");
  run(moved + "/prefix/bin/orbeline", empty, tree / "moved-run");
  ExpectSameFrames(tree / "reference", tree / "moved-run");
  // The screensaver's link in the folder of hacks is the same program.
  run(moved + "/prefix/libexec/xscreensaver/orbeline", empty, tree / "hack-run");
  ExpectSameFrames(tree / "reference", tree / "hack-run");
}

// Each map comes from the first folder that has it: the current one, then
// --maps (or, without it, ORBELINE_MAPS), then the installed data folder. A
// map that fails the loader's checks names the file that was opened, which
// shows where each map was taken from.
TEST(Install, MapsAreLookedForInTheCurrentFolderThenMapsOrEnvironmentThenInstalled) {
  Installed tree;
  const std::string here = tree / "here", option = tree / "option", environment = tree / "environment";
  struct Case {
    const char* what;
    // Per folder (here, option, environment, installed): "" no map, "j" jupiter,
    // "e" earth, "je" both; a capital letter is a map that fails the checks.
    const char* maps[4];
    bool useOption;
    const char* environmentValue;  // nullptr: unset; "@" the environment folder
    std::string opened;            // the rejected file, or "" for a run that succeeds
  } cases[] = {
      {"the current folder first", {"J", "je", "je", "je"}, true, "@", "jupiter2.pcx"},
      {"each map on its own", {"j", "E", "e", "je"}, true, "@", option + "/earth2.pcx"},
      {"--maps before the environment", {"", "Je", "je", "je"}, true, "@", option + "/jupiter2.pcx"},
      {"the environment without --maps", {"", "je", "jE", "je"}, false, "@", environment + "/earth2.pcx"},
      {"the installed folder last", {"", "", "j", "jE"}, false, "@", tree.data() + "/earth2.pcx"},
      {"an empty environment value is no folder", {"j", "", "", "JE"}, false, "", tree.data() + "/earth2.pcx"},
      {"both maps from the installed folder", {"", "", "", "je"}, false, nullptr, ""},
  };
  const std::string folders[4] = {here, option, environment, tree.data()};
  for (const Case& c : cases) {
    for (const std::string& folder : folders) {
      fs::create_directories(folder);
      for (const char* name : {"jupiter2.pcx", "earth2.pcx"}) fs::remove(folder + "/" + name);
    }
    for (int f = 0; f < 4; ++f) {
      for (const char* letter = c.maps[f]; *letter; ++letter) {
        const std::string name = std::tolower(*letter) == 'j' ? "jupiter2.pcx" : "earth2.pcx";
        if (std::islower(*letter)) CopyFile(std::string(ASSETS_DIR) + "/" + name, folders[f] + "/" + name);
        else std::ofstream(folders[f] + "/" + name) << "not a texture map";
      }
    }
    std::vector<std::string> argv{tree.program(), "--frames", "1", "--output", tree / "out" + std::to_string(&c - cases)};
    if (c.useOption) argv.insert(argv.end(), {"--maps", option});
    const std::vector<std::string> env = {
        c.environmentValue ? "ORBELINE_MAPS=" + std::string(*c.environmentValue ? environment : "")
                           : "ORBELINE_MAPS"};
    Child child = Start(argv, here, env);
    const int status = child.Wait(60);
    const std::string err = ReadFile(child.err);
    if (c.opened.empty()) {
      EXPECT_EQ(status, 0) << c.what << ": " << err;
    } else {
      EXPECT_EQ(status, 1) << c.what;
      EXPECT_EQ(err.rfind("orbeline: " + c.opened + ": not a PCX file", 0), 0) << c.what << ": " << err;
    }
  }
}

TEST(Install, AMapFoundNowhereNamesEveryFolderTried) {
  Installed tree;
  fs::remove_all(tree.data());
  const std::string here = tree / "here";
  fs::create_directory(here);
  fs::create_directory(here + "/empty");
  CopyFile(ASSETS_DIR "/jupiter2.pcx", here + "/jupiter2.pcx");
  struct Case {
    std::vector<std::string> args, env;
    std::string folders;
  } cases[] = {
      {{"--maps", "empty"}, {"ORBELINE_MAPS=/ignored"}, here + ", empty, " + tree.data()},
      {{}, {"ORBELINE_MAPS=" + here + "/empty/"}, here + ", " + here + "/empty/, " + tree.data()},
      {{}, {"ORBELINE_MAPS"}, here + ", " + tree.data()},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{tree.program(), "--frames", "1", "--output", "out"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Child child = Start(argv, here, c.env);
    EXPECT_EQ(child.Wait(60), 1);
    const std::string err = ReadFile(child.err);
    EXPECT_EQ(err, "orbeline: looking for earth2.pcx in " + c.folders + ": File not found\n");
    // The banner is as it always was, and no output folder was made.
    EXPECT_EQ(ReadFile(child.out), "ORBELINE G version 2.1 by Mervo\nLoading texture maps...\n"
                                   " \u25A0 jupiter...\n \u25A0 earth...\n");
    EXPECT_FALSE(fs::exists(here + "/out"));
  }
}

}  // namespace
}  // namespace orbeline
