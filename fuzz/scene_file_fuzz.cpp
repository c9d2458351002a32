// ParseSceneFile on arbitrary text. Every input is read or rejected with a
// message naming the file; a scene that is read must also write out and
// read back to the very same spheres.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "scene/scene_file.h"
#include "memory_file.h"
#include "base/fault.h"

using namespace orbeline;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Scene scene{};
  try {
    ParseSceneFile(text, "fuzz.json", scene);
  } catch (const Rejected& e) {
    if (std::strncmp(e.what(), "fuzz.json: ", 11) != 0) {
      fuzz::Finding(std::string("a rejection that does not name the file: ") + e.what());
    }
    return 0;
  }
  Scene again{};
  try {
    ParseSceneFile(FormatSceneFile(scene), "again.json", again);
  } catch (const Rejected& e) {
    fuzz::Finding(std::string("a scene that was read does not read back: ") + e.what());
  }
  if (std::memcmp(scene.spheres, again.spheres, sizeof scene.spheres) != 0) {
    fuzz::Finding("a scene written and read back differs");
  }
  return 0;
}
