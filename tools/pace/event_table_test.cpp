// The counting build of the plain renderer: it draws the reference frames
// to the pixel, so the operations it counts are those of the program's own
// branches; its count split by event adds up to the count of whole frames;
// and the time model's event table is what a fresh count gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "arith/random.h"
#include "driver/pace.h"
#include "event_count.h"
#include "reference/renderer.h"
#include "render/camera.h"
#include "texture/load_texture.h"

namespace orbeline {
namespace {

struct Plain {
  explicit Plain(const std::string& maps, double seed) : random(seed) {
    PrepareRowTables(world->tables);
    SetUpScene(world->scene);
    LoadTexture(maps + "/jupiter2.pcx", 0, world->textures);
    LoadTexture(maps + "/earth2.pcx", 1, world->textures);
  }
  std::unique_ptr<World> world = std::make_unique<World>();
  std::unique_ptr<Frame> frame = std::make_unique<Frame>();
  Random random;
};

std::vector<uint8_t> ReadGoldenFrame(int n) {
  char name[64];
  std::snprintf(name, sizeof name, "/frames/frame-%04d.pgm", n);
  std::ifstream in(GOLDEN_DIR + std::string(name), std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  return bytes.size() >= 64000 ? std::vector<uint8_t>(bytes.end() - 64000, bytes.end()) : bytes;
}

TEST(CountedArithmetic, DrawsTheReferenceFrames) {
  Plain plain(GOLDEN_DIR, 1);
  for (int n = 1; n <= 6; ++n) {
    PlaceSpheres(plain.world->scene, plain.random);
    ClearScreen(*plain.frame, *std::make_unique<Console>());
    reference::RenderFrame(*plain.world, plain.random, *plain.frame);
    const std::vector<uint8_t> golden = ReadGoldenFrame(n);
    ASSERT_EQ(golden.size(), 64000u);
    for (int line = 20; line <= 179; ++line) {
      for (int x = 0; x < screenWidth; ++x) {
        ASSERT_EQ(plain.frame->pixels[line][x], golden[size_t(line * 320 + x)])
            << "frame " << n << ", line " << line << ", column " << x;
      }
    }
  }
}

// The count split into rows, pixels and far floor noise is the count of
// the plain renderer's whole frames, less the passed rows it finds first.
TEST(CountedArithmetic, EventsAddUpToWholeFrames) {
  const EventTable table = CountEvents(ASSETS_DIR, 1, 12);
  Plain plain(ASSETS_DIR, 1);
  OpCounts frames, passedRows;
  const auto take = [](OpCounts& into) {
    for (OpCounts& slot : opCounts) {
      into += slot;
      slot = {};
    }
  };
  for (int n = 0; n < 12; ++n) {
    PlaceSpheres(plain.world->scene, plain.random);
    OpCounts ignored;
    take(ignored);
    PassedRows passed;
    FindPassedRows(*plain.world, passed);
    take(passedRows);
    reference::RenderFrame(*plain.world, plain.random, *plain.frame);
    take(frames);
  }
  for (int k = 0; k < opKinds; ++k) {
    EXPECT_EQ(table.total.count[k] + passedRows.count[k], frames.count[k]) << OpName(Op(k));
  }
  EXPECT_GT(table.total.count[int(Op::sqrt)], 0u);
}

// The table src/driver/pace.cpp prices rows with, against a fresh count of
// the same scenes (printed to two decimals).
TEST(EventTable, IsWhatAFreshCountGives) {
  static_assert(opKinds == modelOpKinds);
  const EventTable fresh = CountEvents(ASSETS_DIR, 4, 100);
  for (int e = 0; e < eventKinds; ++e) {
    for (int k = 0; k < opKinds; ++k) {
      EXPECT_NEAR(ModelEventOps(Event(e), k), fresh.ops[e][k], 0.0051)
          << EventName(Event(e)) << " " << OpName(Op(k));
    }
  }
}

}  // namespace
}  // namespace orbeline
