#include "driver/map_search.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "base/fault.h"

namespace orbeline {

namespace {

// Whether the path names anything; a fault other than its absence counts as
// there, so that opening it says what is wrong.
bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

}  // namespace

std::string FindMap(const std::string& name, const std::vector<std::string>& folders) {
  if (Exists(name)) return name;
  // The current folder by its absolute name, so the message says where it was.
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  std::string tried = error ? "." : here.string();
  bool searched = false;
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    const std::string path = folder.back() == '/' ? folder + name : folder + "/" + name;
    if (Exists(path)) return path;
    tried += ", " + folder;
    searched = true;
  }
  if (!searched) return name;
  throw Fault("File not found", "looking for " + name + " in " + tried);
}

}  // namespace orbeline
