// Helpers shared by the tests: temporary folders, child processes, PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo_world.h"
#include "platform/platform.h"

namespace orbeline::test {

// No display, text that goes nowhere and a clock that stands still, so the
// time text of every picture is the same.
struct QuietPlatform : Platform {
  void TextLine(std::string_view) override {}
  void ErrorLine(std::string_view) override {}
  void SetScreenMode(ScreenMode) override {}
  void SetColourTable(const Palette&) override {}
  void Present(const Frame&, bool) override {}
  bool PollKey() override { return false; }
  void Idle(float) override {}
  bool WaitForKey() override { return true; }
  float ReadClock() override { return 0; }
};

// A fresh folder under the system's temporary folder, removed at the end.
struct TempFolder {
  TempFolder();
  ~TempFolder();
  std::string path;
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// The folders the build tree's program looks in for a map it cannot find,
// as its "File not found" location lists them: the current folder, then the
// installed data folder next to the program.
std::string MapFoldersTried(const std::string& folder);

void CopyFile(const std::string& from, const std::string& to);
std::string ReadFile(const std::string& path);

// A child process with stdout and stderr captured into files.
struct Child {
  int pid = -1;
  std::string out, err;  // paths of the captured streams
  // Waits up to seconds for the exit; -1 on timeout (the child is killed).
  int Wait(double seconds);
  bool Running();
};
// Starts argv in folder; stdin is /dev/null unless given. env entries
// "NAME=value" are set in the child, a bare "NAME" is removed.
Child Start(const std::vector<std::string>& argv, const std::string& folder,
            const std::vector<std::string>& env = {}, const std::string& stdinPath = "/dev/null");
// Runs argv in folder to the end (at most 60 s); the exit status.
int RunToEnd(const std::vector<std::string>& argv, const std::string& folder,
        const std::vector<std::string>& env = {});

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;      // 3 bytes a pixel
  std::vector<uint8_t> indices;  // palette images only
  bool Empty() const { return width == 0; }
};
// Reads any PNG; empty on failure.
Image ReadPng(const std::string& path);

}  // namespace orbeline::test
