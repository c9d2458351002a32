/*
 * Joins the name to each folder in turn and returns the first path that exists, gathering the
 * failures for the fault's text.
 */
#include "driver/map_search.h"

#include "base/fault.h"
#include "platform/system.h"

namespace orbeline {

std::string FindMap(const std::string& name, const std::vector<std::string>& folders) {
  std::string tried;
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    const std::string path = folder == "." ? name : folder.back() == '/' ? folder + name : folder + "/" + name;
    if (PathExists(path)) return path;
    tried += (tried.empty() ? "" : ", ") + (folder == "." ? CurrentFolderName() : folder);
  }
  // Also true when every folder given was an empty string, since those are skipped.
  if (tried.empty()) return name;
  throw Fault("File not found", "looking for " + name + " in " + tried);
}

}  // namespace orbeline
