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

// The current folder by its absolute name, so the message says where it was.
std::string CurrentFolder() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return error ? "." : here.string();
}

}  // namespace

std::string FindMap(const std::string& name, const std::vector<std::string>& folders) {
  std::string tried;
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    const std::string path = folder == "." ? name : folder.back() == '/' ? folder + name : folder + "/" + name;
    if (Exists(path)) return path;
    tried += (tried.empty() ? "" : ", ") + (folder == "." ? CurrentFolder() : folder);
  }
  if (tried.empty()) return name;
  throw Fault("File not found", "looking for " + name + " in " + tried);
}

}  // namespace orbeline
