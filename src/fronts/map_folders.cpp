#include "fronts/map_folders.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

// The data folder relative to the folder of the installed program.
#ifndef ORBELINE_DATA_FROM_PROGRAM
#define ORBELINE_DATA_FROM_PROGRAM "../share/orbeline"
#endif

namespace orbeline {

namespace {

// The folder of the running program, or empty where the system cannot say.
std::filesystem::path ProgramFolder() {
  char buffer[4096];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length <= 0 || size_t(length) >= sizeof buffer) return {};
  return std::filesystem::path(std::string(buffer, size_t(length))).parent_path();
}

}  // namespace

std::vector<std::string> MapFolders(const std::string& mapsOption) {
  std::vector<std::string> folders = {"."};
  const char* environment = std::getenv("ORBELINE_MAPS");
  if (!mapsOption.empty()) {
    folders.push_back(mapsOption);
  } else if (environment && *environment) {
    folders.push_back(environment);
  }
  const std::filesystem::path program = ProgramFolder();
  if (!program.empty()) {
    folders.push_back((program / ORBELINE_DATA_FROM_PROGRAM).lexically_normal().string());
  }
  return folders;
}

}  // namespace orbeline
