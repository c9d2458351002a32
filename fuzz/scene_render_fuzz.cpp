// A scene file that the reader accepts, rendered: whatever the spheres, the
// picture is drawn without a crash or undefined behaviour, and the fast
// renderer (pixel cache, culling) draws the very same picture lines as the
// plain one, or both stop at the same Fault.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "driver/frame_cycle.h"
#include "scene/scene_file.h"
#include "memory_file.h"
#include "base/fault.h"
#include "platform/i_headless.h"
#include "render/row_tables.h"

using namespace orbeline;

namespace {

struct Renderer {
  explicit Renderer(World& world, bool reference)
      : cycle(world, random, frame, console, platform,
              {.placeSpheres = false, .pause = false, .threads = 1, .reference = reference}) {}
  // The picture lines, or the Fault's message.
  std::string Draw() {
    random.SeedRandom(1);
    try {
      cycle.RunPicture();
    } catch (const Fault& e) {
      return std::string("fault: ") + e.what();
    }
    std::string lines;
    for (int y = 199 - lastImageRow; y <= 199 - firstImageRow; ++y) {
      lines.append(reinterpret_cast<const char*>(frame.pixels[y]), Frame::width);
    }
    return lines;
  }
  HeadlessPlatform platform;
  Random random;
  Frame frame{};
  Console console;
  FrameCycle cycle;
};

struct Setup {
  Setup() {
    PrepareRowTables(world.tables);
    SetUpScene(world.scene);
    for (int slot = 0; slot < textureSlots; ++slot) {
      for (int r = 0; r < textureSize; ++r) {
        for (int c = 0; c < textureSize; ++c) world.textures.at(c, r, slot) = int16_t((c * 7 + r * 3 + slot * 50) % 256);
      }
    }
    fast = std::make_unique<Renderer>(world, false);
    plain = std::make_unique<Renderer>(world, true);
  }
  World world;
  std::unique_ptr<Renderer> fast, plain;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup* const setup = new Setup;
  Scene scene = setup->world.scene;
  try {
    ParseSceneFile(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json", scene);
  } catch (const Rejected&) {
    return 0;
  }
  setup->world.scene = scene;
  if (setup->fast->Draw() != setup->plain->Draw()) {
    fuzz::Finding("the fast renderer's picture differs from the plain one's");
  }
  return 0;
}
