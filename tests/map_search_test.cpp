// Where a texture map is taken from, on the finder itself; "." is the
// current folder, shown by its absolute name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/fault.h"
#include "driver/map_search.h"
#include "support.h"

namespace orbeline {
namespace {

using namespace test;

TEST(FindMap, TakesTheFirstFolderWhereTheNameExistsAtAll) {
  TempFolder root;
  std::filesystem::create_directories(root / "here/earth2.pcx");  // a folder: taken, so its opening says so
  std::filesystem::create_directories(root / "a");
  std::filesystem::create_directories(root / "b");
  std::ofstream(root / "b/jupiter2.pcx") << "x";
  std::ofstream(root / "b/earth2.pcx") << "x";
  char* previous = getcwd(nullptr, 0);
  ASSERT_EQ(chdir((root / "here").c_str()), 0);
  struct Case {
    const char* name;
    std::vector<std::string> folders;
    std::string path;
  } cases[] = {
      {"jupiter2.pcx", {".", root / "a", "", root / "b/"}, root / "b/jupiter2.pcx"},
      {"jupiter2.pcx", {}, "jupiter2.pcx"},  // nowhere to look: opening the bare name reports it
      {"earth2.pcx", {".", root / "b"}, "earth2.pcx"},
      {"earth2.pcx", {root / "b", "."}, root / "b/earth2.pcx"},  // the current folder only where listed
  };
  for (const Case& c : cases) EXPECT_EQ(FindMap(c.name, c.folders), c.path) << c.name;
  try {
    FindMap("jupiter2.pcx", {"", ".", root / "a", "missing"});
    ADD_FAILURE() << "found";
  } catch (const Fault& fault) {
    EXPECT_STREQ(fault.what(), "File not found");
    EXPECT_EQ(fault.where, "looking for jupiter2.pcx in " + std::filesystem::canonical(root / "here").string() + ", " + (root / "a") + ", missing");
  }
  EXPECT_EQ(chdir(previous), 0);
  free(previous);
}

}  // namespace
}  // namespace orbeline
