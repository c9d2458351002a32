// The folders the texture maps are looked for in.
#pragma once

#include <string>
#include <vector>

namespace orbeline {

// In order: the current folder ("."); mapsOption (--maps DIR) when given,
// else ORBELINE_MAPS when set and not empty; then the installed data
// folder, found from the program's own location so that a moved
// installation still finds its maps.
std::vector<std::string> MapFolders(const std::string& mapsOption);

}  // namespace orbeline
