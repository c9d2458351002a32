// A scene file that the reader accepts, rendered: whatever the spheres, the
// picture is drawn without a crash or undefined behaviour, and the renderer
// (pixel cache, culling) draws the very same picture lines as the plain
// reference renderer, or both stop at the same Fault.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/fault.h"
#include "demo_world.h"
#include "driver/frame_cycle.h"
#include "memory_file.h"
#include "platform/i_clock.h"
#include "platform/i_headless.h"
#include "reference/renderer.h"
#include "scene/scene_file.h"

using namespace orbeline;

namespace {

// The picture lines of frame.
std::string PictureLines(const Frame& frame) {
  std::string lines;
  for (int y = 199 - lastImageRow; y <= 199 - firstImageRow; ++y) {
    lines.append(reinterpret_cast<const char*>(frame.pixels[y]), Frame::width);
  }
  return lines;
}

// The picture lines drawn by draw(), or the Fault's message.
template <class Draw>
std::string Outcome(Random& random, const Frame& frame, Draw&& draw) {
  random.SeedRandom(1);
  try {
    draw();
  } catch (const Fault& e) {
    return std::string("fault: ") + e.what();
  }
  return PictureLines(frame);
}

struct Product {
  explicit Product(World& world)
      : cycle(world, random, frame, console, platform,
              {.placeSpheres = false, .pause = false, .threads = 1}) {}
  std::string Draw() {
    return Outcome(random, frame, [&] { cycle.RunPicture(); });
  }
  NoText text;
  NoDisplay display;
  SteadyClock clock;
  AssembledPlatform platform{text, display, clock};
  Random random;
  Frame frame{};
  Console console;
  FrameCycle cycle;
};

struct Plain {
  std::string Draw(const World& world) {
    return Outcome(random, frame, [&] {
      ClearScreen(frame, console);
      reference::RenderFrame(world, random, frame);
    });
  }
  Random random;
  Frame frame{};
  Console console;
};

struct Setup {
  Setup() {
    test::PrepareWorld(world);
    // Texels of every value in both slots in place of the maps: no file is read.
    for (int slot = 0; slot < textureSlots; ++slot) {
      for (int r = 0; r < textureSize; ++r) {
        for (int c = 0; c < textureSize; ++c) world.textures.at(c, r, slot) = int16_t((c * 7 + r * 3 + slot * 50) % 256);
      }
    }
    product = std::make_unique<Product>(world);
    plain = std::make_unique<Plain>();
  }
  World world;
  std::unique_ptr<Product> product;
  std::unique_ptr<Plain> plain;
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
  if (setup->product->Draw() != setup->plain->Draw(setup->world)) {
    fuzz::Finding("the renderer's picture differs from the plain reference renderer's");
  }
  return 0;
}
