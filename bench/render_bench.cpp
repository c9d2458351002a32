// Frame rendering time on fixed scenes: spheres close together (many
// mirror bounces), textured spheres filling the view, and a sparse scene
// that is mostly floor. Arguments: the number of threads.
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

#include "demo_world.h"
#include "driver/frame_cycle.h"
#include "driver/start_up.h"
#include "platform/i_clock.h"
#include "platform/i_headless.h"

namespace orbeline {
namespace {

// Times FrameCycle::RunPicture on three hand-placed sets of spheres, with one thread and with as
// many as the machine reports. Each benchmark hands its table to RenderScene, which prepares a
// world, overwrites the spheres with the table's rows and builds the cycle before the timed loop
// starts. The world and the cycle live across iterations, so whatever one picture leaves in them
// is there for the next.
struct SphereSpec {
  float x, y, z, radius;
  int spin, texture;
};

// The reference to an array of exactly sphereCount rows makes a table of another length fail to
// compile rather than be read past its end.
void RenderScene(benchmark::State& state, const SphereSpec (&spheres)[sphereCount]) {
  auto demo = std::make_unique<Demo>();
  test::PrepareWorld(demo->world);
  test::LoadMaps(demo->world, ASSETS_DIR);
  for (int i = 0; i < sphereCount; ++i) {
    Sphere& s = demo->world.scene.spheres[i];
    s.centre = {spheres[i].x, spheres[i].y, spheres[i].z};
    s.radius = spheres[i].radius;
    s.spin = int16_t(spheres[i].spin);
    s.texture = int16_t(spheres[i].texture);
    DeriveSphere(s);
  }
  NoText text;
  NoDisplay display;
  SteadyClock clock;
  AssembledPlatform platform(text, display, clock);
  FrameCycle cycle(demo->world, demo->random, demo->frame, demo->console, platform,
                   {.placeSpheres = false, .pause = false, .threads = int(state.range(0))});
  for (auto _ : state) cycle.RunPicture();
}

constexpr SphereSpec mirrors[] = {{130, 150, 80, 70, 0, -1}, {250, 170, 180, 80, 0, -1}, {170, 260, 280, 90, 0, -1}};
constexpr SphereSpec textured[] = {{60, 120, 80, 110, 10, 0}, {300, 140, 180, 120, 40, 1}, {160, 300, 280, 125, 90, 0}};
constexpr SphereSpec sparse[] = {{-60, 380, 80, 30, 0, -1}, {520, 390, 180, 35, 0, 1}, {500, 10, 280, 30, 0, 0}};

void BM_MirrorHeavy(benchmark::State& state) { RenderScene(state, mirrors); }
void BM_Textured(benchmark::State& state) { RenderScene(state, textured); }
void BM_Sparse(benchmark::State& state) { RenderScene(state, sparse); }

void Threads(benchmark::internal::Benchmark* b) {
  // Wall-clock time is reported because the main thread's CPU time would miss work done on other
  // threads.
  b->Arg(1)->Arg(int(std::max(1u, std::thread::hardware_concurrency())))->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_MirrorHeavy)->Apply(Threads);
BENCHMARK(BM_Textured)->Apply(Threads);
BENCHMARK(BM_Sparse)->Apply(Threads);

}  // namespace
}  // namespace orbeline

BENCHMARK_MAIN();
