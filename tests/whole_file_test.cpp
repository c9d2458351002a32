// Whole-file writes: a file appears complete or not at all, and nothing
// planted under the temporary name is written through.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/fault.h"
#include "platform/i_whole_file.h"
#include "support.h"

namespace orbeline {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;

TEST(WholeFile, WritesThroughNoPlantedLinkAndLeavesNothingOnFailure) {
  test::TempFolder folder;
  const std::string target = folder / "victim", path = folder / "out.txt";
  { std::FILE* f = std::fopen(target.c_str(), "w"); std::fputs("keep", f); std::fclose(f); }
  fs::create_symlink(target, path + ".tmp-" + std::to_string(getpid()) + "-0");

  WriteWholeFile(path, [](std::FILE* f) { return std::fputs("new", f) >= 0; });
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(ReadFile(target), "keep");

  // A writer that fails leaves the old file and no temporary one.
  EXPECT_THROW(WriteWholeFile(path, [](std::FILE* f) { std::fputs("half", f); return false; }), Fault);
  EXPECT_EQ(ReadFile(path), "new");
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(folder.path)) entries += !entry.is_symlink();
  EXPECT_EQ(entries, 2);  // victim and out.txt
}

}  // namespace
}  // namespace orbeline
