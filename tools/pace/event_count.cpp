/*
 * Renders random scenes through the plain renderer's row and pixel steps and divides the
 * operations counted on the way by the number of events. A span chooses the slot of opCounts that
 * operations fall into, and spans nested in the called steps divert theirs. What remains of a
 * pixel's count moves to the kind the pixel proves to be. After each scene the event slots are
 * folded into running sums, which give the means and the total at the end.
 */
#include "event_count.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "arith/numeric.h"
#include "arith/random.h"
#include "reference/renderer.h"
#include "render/camera.h"
#include "render/row.h"
#include "render/row_span.h"
#include "texture/load_texture.h"

namespace orbeline {

namespace {

// Runs steps with their own operations counted into slot.
template <class Steps>
void CountInto(int slot, Steps&& steps) {
  const Real::OpSpan span(slot);
  steps();
}

// The pixel kind among the events of one pixel.
Event PixelKind(const RowEvents& e) {
  for (Event kind : {Event::floorPixel, Event::farFloorPixel, Event::emptyPixel, Event::spherePixel}) {
    if (e[kind] == 1) return kind;
  }
  throw std::logic_error("a pixel of no kind");
}

}  // namespace

const char* OpName(Op op) {
  static const char* const names[opKinds] = {"load", "store", "add", "mul", "div",
                                             "sqrt", "atan", "compare", "round", "toInteger"};
  return names[int(op)];
}

const char* EventName(Event e) {
  // Indexed by the enumerator's value, so the order must follow Event; a name left out would leave
  // a null pointer at the end.
  static const char* const names[eventKinds] = {
      "row", "span", "floorPixel", "farFloorPixel", "emptyPixel", "spherePixel", "sphereTest",
      "shadowTest", "litLamp", "mirrorRay", "mirrorBounce", "textureLookup"};
  return names[int(e)];
}

// The steps of reference::RenderFrame, row by row: a row's set-up, each
// pixel, and the random base shade of each far floor pixel after its row.
EventTable CountEvents(const std::string& mapFolder, int seeds, int framesPerSeed) {
  auto world = std::make_unique<World>();
  auto frame = std::make_unique<Frame>();
  PrepareRowTables(world->tables);
  SetUpScene(world->scene);
  LoadTexture(mapFolder + "/jupiter2.pcx", 0, world->textures);
  LoadTexture(mapFolder + "/earth2.pcx", 1, world->textures);

  EventTable table;
  OpCounts ops[eventKinds];
  std::vector<FarFloorPixel> far;
  for (int seed = 1; seed <= seeds; ++seed) {
    Random random(seed);
    for (int n = 0; n < framesPerSeed; ++n) {
      PlaceSpheres(world->scene, random);
      reference::PlainRenderer plain(*world);
      plain.StartPicture();
      // Cleared only after StartPicture, so the cost of placing the spheres and starting the
      // picture stays out of the events.
      for (auto& slot : opCounts) slot = {};
      RowEvents events;
      for (int r = firstImageRow; r <= lastImageRow; ++r) {
        far.clear();
        ClearArithmetic();
        RowSpan spans[sphereCount];
        Real rowSquareSum;
        CountInto(int(Event::row), [&] {
          rowSquareSum = RowSquareSum(r);
          RowSpans(*world, plain.Passed(), r, spans, events);
        });
        for (int x = 0; x < screenWidth; ++x) {
          // The events run on through the scene, so a pixel's own are a difference: floorPixel
          // going from 40 to 41 leaves 1, which PixelKind looks for.
          const RowEvents before = events;
          CountInto(pixelSlot, [&] {
            int colour;
            Real farLight = 0;
            if (reference::ShadePixel(*world, spans, x, r, rowSquareSum, colour, farLight, events)) {
              DrawPixel(x, ScreenLine(r), colour, farLight, *frame, far);
            }
          });
          RowEvents pixel = events;
          for (int k = 0; k < eventKinds; ++k) pixel.count[k] -= before.count[k];
          const Event kind = PixelKind(pixel);
          ops[int(kind)] += opCounts[pixelSlot];
          // Emptied for the next pixel, which would otherwise be charged these operations again.
          opCounts[pixelSlot] = {};
        }
        CheckArithmetic(renderingWhere);
        // Joins the shading steps already added to ops for these pixels, so their mean covers
        // both.
        CountInto(int(Event::farFloorPixel), [&] {
          for (const FarFloorPixel& pixel : far) PlotFarFloor(pixel, random, *frame);
        });
      }
      // Stops short of pixelSlot and otherSlot, which belong to no event.
      for (int k = 0; k < eventKinds; ++k) {
        table.events[k] += events.count[k];
        ops[k] += opCounts[k];
      }
    }
  }
  for (int e = 0; e < eventKinds; ++e) {
    table.total += ops[e];
    // Keeps the division below from a zero divisor; with no scenes at all, the first kind throws.
    if (table.events[e] == 0) throw std::runtime_error(std::string("no ") + EventName(Event(e)) + " in the scenes");
    for (int k = 0; k < opKinds; ++k) table.ops[e][k] = double(ops[e].count[k]) / double(table.events[e]);
  }
  return table;
}

}  // namespace orbeline
