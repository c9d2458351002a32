/*
 * Gathers the places to look, leaving out a source that gave nothing; whether a folder exists is
 * not tested here.
 */
#include "fronts/map_folders.h"

#include <filesystem>

#include "platform/system.h"

// The data folder relative to the folder of the installed program.
#ifndef ORBELINE_DATA_FROM_PROGRAM
#define ORBELINE_DATA_FROM_PROGRAM "../share/orbeline"
#endif

namespace orbeline {

std::vector<std::string> MapFolders(const std::string& mapsOption) {
  std::vector<std::string> folders = {"."};
  const std::string environment = EnvironmentValue("ORBELINE_MAPS");
  if (!mapsOption.empty()) {
    folders.push_back(mapsOption);
  } else if (!environment.empty()) {
    folders.push_back(environment);
  }
  const std::filesystem::path program = ProgramFolder();
  if (!program.empty()) {
    // Resolved as text, without touching the disk: /opt/bin with the default becomes
    // /opt/share/orbeline.
    folders.push_back((program / ORBELINE_DATA_FROM_PROGRAM).lexically_normal().string());
  }
  return folders;
}

}  // namespace orbeline
