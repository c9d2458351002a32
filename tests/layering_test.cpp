// The folders of src/ are layers: a file includes only its own folder and the
// folders below it, so no include points upward and no two folders form a
// cycle. The reference renderer is for tests alone, and the driver and the
// layers below it know the machine only through its interfaces: no system
// header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support.h"

namespace fs = std::filesystem;

namespace orbeline::test {
namespace {

// Lowest first; folders of one rank may not include each other.
const std::map<std::string, int> layerRank = {
    {"base", 0},   {"arith", 1},     {"scene", 2},    {"geometry", 3}, {"texture", 4},
    {"palette", 5}, {"screen", 6},   {"render", 7},   {"reference", 8}, {"platform", 8},
    {"driver", 9}, {"fronts", 10},
};

// Every way a file of root breaks the layers, one line each.
std::vector<std::string> LayerFaults(const fs::path& root) {
  std::vector<std::string> faults;
  const std::regex include(R"(^\s*#\s*include\s*"([^/"]+)/([^"]+)\")");
  const std::regex systemHeader(
      R"(^\s*#\s*include\s*<((sys|linux|arpa|netinet)/[^>]+|unistd\.h|dirent\.h|fcntl\.h|pthread\.h|termios\.h|signal\.h|dlfcn\.h|poll\.h|emscripten[^>]*|SDL[^>]*)>)");
  // A header named by a macro: which file it is, the build decides, out of
  // the layers' sight.
  const std::regex macroInclude(R"(^\s*#\s*include\s+[A-Za-z_])");
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), root);
    const std::string ext = relative.extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    const std::string folder = relative.begin()->string();
    const auto own = layerRank.find(folder);
    if (own == layerRank.end()) {
      faults.push_back(relative.string() + ": folder " + folder + " has no layer");
      continue;
    }
    std::ifstream in(entry.path());
    std::string line;
    const bool machine = folder == "platform" || folder == "fronts";
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch m;
      const std::string where = relative.string() + ":" + std::to_string(number);
      if (!machine && std::regex_search(line, m, systemHeader)) {
        faults.push_back(where + ": " + folder + " includes the system header <" + m[1].str() +
                         ">, which only platform and fronts may");
      }
      if (std::regex_search(line, macroInclude)) {
        faults.push_back(where + ": " + folder + " includes a header named by a macro");
      }
      if (!std::regex_search(line, m, include)) continue;
      const std::string target = m[1];
      const auto other = layerRank.find(target);
      if (other == layerRank.end()) continue;  // a library's header
      if (target == folder) continue;
      if (target == "reference")
        faults.push_back(where + ": the reference renderer is for tests only");
      else if (other->second >= own->second)
        faults.push_back(where + ": " + folder + " includes " + target + ", which is not below it");
      else if (target == "platform" && m[2].str().rfind("i_", 0) == 0 && folder != "fronts")
        faults.push_back(where + ": " + folder + " includes the machine back-end " + m[2].str());
    }
  }
  return faults;
}

TEST(Layers, NoIncludePointsUpward) {
  const auto faults = LayerFaults(SOURCE_DIR);
  for (const auto& fault : faults) ADD_FAILURE() << fault;
}

TEST(Layers, APlantedUpwardIncludeCycleOrSystemHeaderIsFound) {
  TempFolder tree;
  const auto write = [&](const std::string& name, const std::string& text) {
    fs::create_directories(fs::path(tree / name).parent_path());
    std::ofstream(tree / name) << text;
  };
  write("scene/scene.h", "#include \"arith/numeric.h\"\n#include <vector>\n");  // fine
  write("geometry/a.h", "#include \"render/b.h\"\n");                               // upward
  write("render/b.h", "#include \"geometry/a.h\"\n");                               // with it, a cycle
  write("reference/c.h", "#include \"platform/d.h\"\n");                           // same rank
  write("driver/e.cpp", "  # include \"platform/i_sdl.h\"\n#include \"reference/c.h\"\n");
  write("extra/f.h", "\n");
  // A system header below platform/ and fronts/, the machine's business in
  // those two.
  write("base/g.cpp", "#include <cstdio>\n#include <sys/stat.h>\n#include <unistd.h>\n");
  write("render/h.h", "#include <pthread.h>\n");
  write("platform/i_k.cpp", "#include <sys/stat.h>\n");                            // fine
  write("fronts/m.cpp", "#include <dirent.h>\n");                                  // fine
  write("render/n.cpp", "#include \"render/b.h\"\n#  include ORBELINE_CHOSEN_HEADER\n");
  auto faults = LayerFaults(tree.path);
  std::sort(faults.begin(), faults.end());
  const std::vector<std::string> expected = {
      "base/g.cpp:2: base includes the system header <sys/stat.h>, which only platform and fronts may",
      "base/g.cpp:3: base includes the system header <unistd.h>, which only platform and fronts may",
      "driver/e.cpp:1: driver includes the machine back-end i_sdl.h",
      "driver/e.cpp:2: the reference renderer is for tests only",
      "extra/f.h: folder extra has no layer",
      "geometry/a.h:1: geometry includes render, which is not below it",
      "reference/c.h:1: reference includes platform, which is not below it",
      "render/h.h:1: render includes the system header <pthread.h>, which only platform and fronts may",
      "render/n.cpp:2: render includes a header named by a macro",
  };
  EXPECT_EQ(faults, expected);
}

}  // namespace
}  // namespace orbeline::test
