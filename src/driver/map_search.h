// Where a texture map is read from: each of a list of folders in turn, "."
// standing for the current folder. Each map is looked for on its own, so
// one may come from the current folder and the other from a later folder.
#pragma once

#include <string>
#include <vector>

namespace orbeline {

// The path to open for the map name: the name in the first folder that has
// it (the bare name for "."). A folder has it when the name exists there
// at all; a file there that cannot be read is reported when it is opened,
// not passed over. Empty folders are skipped. Found nowhere: with no
// folders, the bare name (its opening reports the fault); otherwise "File
// not found" with every folder tried in its location, "." by its absolute
// name.
std::string FindMap(const std::string& name, const std::vector<std::string>& folders);

}  // namespace orbeline
