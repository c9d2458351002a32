// Output paths: a file appears complete or not at all, a link is written
// through, and whatever is not a regular file is refused and left as it was,
// by the writer and by every program that writes through it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "base/fault.h"
#include "platform/i_png.h"
#include "platform/i_whole_file.h"
#include "support.h"

namespace orbeline {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempFolder;

TEST(WholeFile, WritesThroughNoPlantedLinkAndLeavesNothingOnFailure) {
  TempFolder folder;
  const std::string target = folder / "victim", path = folder / "out.txt";
  { std::FILE* f = std::fopen(target.c_str(), "w"); std::fputs("keep", f); std::fclose(f); }
  fs::create_symlink(target, folder / ".out.txt.tmp-" + std::to_string(getpid()) + "-0");

  WriteWholeFile(path, [](std::FILE* f) { return std::fputs("new", f) >= 0; });
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(ReadFile(target), "keep");

  // A writer that fails leaves the old file and no temporary one.
  EXPECT_THROW(WriteWholeFile(path, [](std::FILE* f) { std::fputs("half", f); return false; }), Fault);
  EXPECT_EQ(ReadFile(path), "new");
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(folder.path)) entries += !entry.is_symlink();
  EXPECT_EQ(entries, 2);  // victim and out.txt
}

// Every entry under folder, without following links, as its type and what
// tells two of a type apart: a file's mode and a digest of its bytes, a
// link's text, a device's number.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().string();
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) continue;
    std::string& shown = entries[path.substr(folder.size() + 1)];
    if (S_ISLNK(info.st_mode)) shown = "link to " + fs::read_symlink(path).string();
    else if (S_ISREG(info.st_mode)) {
      const std::string bytes = ReadFile(path);
      shown = "file, mode " + std::to_string(info.st_mode & 07777) + ": " + std::to_string(bytes.size()) +
              " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
    }
    else if (S_ISDIR(info.st_mode)) shown = "folder";
    else if (S_ISFIFO(info.st_mode)) shown = "FIFO";
    else if (S_ISCHR(info.st_mode)) shown = "device " + std::to_string(info.st_rdev);
    else shown = "other";
  }
  return entries;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

// One row: what is at folder/out before the write, and what must come of it.
struct OutputCase {
  const char* name;
  bool (*make)(const std::string& folder);  // false where the system does not permit it
  const char* refusal;    // a piece of the one-line message, or nullptr when written
  const char* writtenAt;  // where the new bytes land, when written
};

const OutputCase outputCases[] = {
    {"regular file",
     [](const std::string& f) {
       WriteFile(f + "/out", "old");
       return chmod((f + "/out").c_str(), 0640) == 0;
     },
     nullptr, "out"},
    {"missing name", [](const std::string&) { return true; }, nullptr, "out"},
    // A chain of relative links, each counted from its own folder.
    {"link to a file",
     [](const std::string& f) {
       fs::create_directory(f + "/sub");
       WriteFile(f + "/sub/file", "old");
       fs::create_symlink("file", f + "/sub/hop");
       fs::create_symlink("sub/hop", f + "/out");
       return true;
     },
     nullptr, "sub/file"},
    {"dangling link",
     [](const std::string& f) {
       fs::create_symlink("nowhere", f + "/out");
       return true;
     },
     "is a dangling symbolic link", nullptr},
    {"FIFO", [](const std::string& f) { return mkfifo((f + "/out").c_str(), 0600) == 0; }, "is a FIFO",
     nullptr},
    {"link to a FIFO",
     [](const std::string& f) {
       fs::create_symlink("fifo", f + "/out");
       return mkfifo((f + "/fifo").c_str(), 0600) == 0;
     },
     "/fifo, a FIFO, not a regular file", nullptr},
    // The null device's number: a write that went through would succeed.
    {"device node",
     [](const std::string& f) { return mknod((f + "/out").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
     "is a character device", nullptr},
    {"folder",
     [](const std::string& f) {
       fs::create_directory(f + "/out");
       WriteFile(f + "/out/keep", "old");
       return true;
     },
     "is a folder", nullptr},
};

struct Outcome {
  int status;
  std::string message;  // standard error
};

// Runs write on every case, each in a fresh folder, and checks the status,
// the message, that a refused target and everything beside it are as they
// were, and that a written one holds what valid accepts and keeps its mode.
void CheckOutputCases(const std::string& program, Outcome (*write)(const std::string& out),
                      bool (*valid)(const std::string& path)) {
  for (const OutputCase& c : outputCases) {
    SCOPED_TRACE(program + ", " + c.name);
    TempFolder folder;
    if (!c.make(folder.path)) {
      ASSERT_EQ(errno, EPERM) << std::strerror(errno);
      std::printf("skipped %s: not permitted here\n", c.name);
      continue;
    }
    auto before = Snapshot(folder.path);
    const std::string out = folder / "out";
    const Outcome outcome = write(out);
    auto after = Snapshot(folder.path);
    const std::string& message = outcome.message;
    if (c.refusal) {
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(message.rfind(program + ": writing " + out + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
      EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
      EXPECT_EQ(after, before);
    } else {
      EXPECT_EQ(outcome.status, 0) << message;
      EXPECT_EQ(message, "");
      EXPECT_TRUE(valid(folder / c.writtenAt));
      // A replaced file keeps its mode.
      const std::string old = before[c.writtenAt], now = after[c.writtenAt];
      if (!old.empty()) {
        EXPECT_EQ(now.substr(0, now.find(':')), old.substr(0, old.find(':')));
      }
      before.erase(c.writtenAt);
      after.erase(c.writtenAt);
      EXPECT_EQ(after, before);  // links stay links, and no temporary file is left
    }
  }
}

TEST(OutputPath, WriterWritesFilesAndLinksAndRefusesTheRest) {
  CheckOutputCases(
      "test",
      [](const std::string& out) {
        try {
          WriteWholeFile(out, [](std::FILE* f) { return std::fputs("new", f) >= 0; });
          return Outcome{0, ""};
        } catch (const Fault& f) {
          return Outcome{1, "test: " + f.where + ": " + f.what() + "\n"};
        }
      },
      [](const std::string& path) { return ReadFile(path) == "new"; });
}

// A folder to run the programs in, with the maps, a scene and a PNG.
struct RunFolder : TempFolder {
  RunFolder() {
    test::CopyFile(GOLDEN_DIR "/jupiter2.pcx", *this / "jupiter2.pcx");
    test::CopyFile(GOLDEN_DIR "/earth2.pcx", *this / "earth2.pcx");
    test::CopyFile(GOLDEN_DIR "/frames/frame-0001.json", *this / "scene.json");
    static const Frame frame{};
    WritePng(*this / "in.png", frame, Palette{});
  }
};

Outcome RunProgram(const std::vector<std::string>& argv) {
  static const RunFolder folder;
  test::Child child = test::Start(argv, folder.path);
  const int status = child.Wait(30);  // a FIFO opened for writing would block here
  const std::string err = ReadFile(child.err);
  std::remove(child.out.c_str());
  std::remove(child.err.c_str());
  return {status, err};
}

TEST(OutputPath, SceneOutputWritesFilesAndLinksAndRefusesTheRest) {
  CheckOutputCases(
      "orbeline",
      [](const std::string& out) {
        return RunProgram({ORBELINE_BINARY, "--scene", "scene.json", "--output", out});
      },
      [](const std::string& path) { return test::ReadPng(path).width == Frame::width; });
}

TEST(OutputPath, TextureOutputWritesFilesAndLinksAndRefusesTheRest) {
  CheckOutputCases(
      "orbeline-texture",
      [](const std::string& out) { return RunProgram({TEXTURE_CONVERTER, "in.png", out}); },
      [](const std::string& path) { return ReadFile(path).size() > 128 && ReadFile(path)[0] == 10; });
}

// A scene file is not its own picture's output, under any name.
TEST(OutputPath, SceneOutputRefusesTheSceneFile) {
  TempFolder folder;
  test::CopyFile(GOLDEN_DIR "/frames/frame-0001.json", folder / "scene.json");
  std::filesystem::create_symlink("scene.json", folder / "link.png");
  const std::string scene = ReadFile(folder / "scene.json");
  for (const std::string& out : {folder / "scene.json", folder / "link.png"}) {
    const Outcome outcome = RunProgram({ORBELINE_BINARY, "--scene", folder / "scene.json", "--output", out});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.message, "orbeline: writing " + out + ": is the input file " + folder / "scene.json" +
                                   " itself; left as it was\n");
    EXPECT_EQ(ReadFile(folder / "scene.json"), scene);
  }
}

TEST(OutputPath, MapsRefuseAMapNameThatIsAFifo) {
  TempFolder folder;
  ASSERT_EQ(mkfifo((folder / "earth2.pcx").c_str(), 0600), 0);
  const Outcome outcome = RunProgram({TEXTURE_GENERATOR, folder.path});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.message, "orbeline-maps: writing " + folder / "earth2.pcx" +
                                 ": is a FIFO, not a regular file; left as it was\n");
  EXPECT_EQ(Snapshot(folder.path)["earth2.pcx"], "FIFO");
}

// Frames are added only to a new or frameless folder, so two runs never mix.
TEST(OutputPath, FramesGoOnlyIntoAFolderWithoutFrames) {
  const struct {
    const char* present;  // a file already in the folder
    int status;
  } cases[] = {{"notes.txt", 0}, {"frame-0007.png", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.present);
    TempFolder folder;
    WriteFile(folder / c.present, "old");
    const auto before = Snapshot(folder.path);
    const Outcome outcome =
        RunProgram({ORBELINE_BINARY, "--frames", "1", "--seed", "3", "--output", folder.path});
    EXPECT_EQ(outcome.status, c.status) << outcome.message;
    if (c.status == 0) {
      EXPECT_EQ(outcome.message, "");
      EXPECT_EQ(Snapshot(folder.path).size(), 3u);
    } else {
      EXPECT_EQ(outcome.message, "orbeline: writing frames to " + folder.path +
                                     ": already holds frame-* files; give a new or empty folder\n");
      EXPECT_EQ(Snapshot(folder.path), before);
    }
  }
}

}  // namespace
}  // namespace orbeline
