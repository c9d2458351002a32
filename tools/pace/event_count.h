// The operations each event of a row costs, measured: the plain renderer,
// built with counting arithmetic, renders the demo's own random scenes. The
// operations are counted where they run: in the steps of an event (marked
// with EventSpan), in a row's set-up, or in a pixel's own steps, which go to
// the pixel's kind. Each event's entry is the mean over the scenes.
#pragma once

#include <cstdint>
#include <string>

#include "counted_arithmetic.h"
#include "render/events.h"

namespace orbeline {

// The slot of operations outside every event, and the one of a pixel's own
// steps until its kind is known.
constexpr int otherSlot = opSlots - 1, pixelSlot = opSlots - 2;
static_assert(eventKinds <= pixelSlot);

struct EventTable {
  double ops[eventKinds][opKinds] = {};  // mean operations per event
  uint64_t events[eventKinds] = {};      // events of the scenes counted
  OpCounts total;                        // every operation of the scenes' rows
};

// seeds 1..seeds, framesPerSeed random scenes each, with the texture maps
// in mapFolder.
EventTable CountEvents(const std::string& mapFolder, int seeds, int framesPerSeed);

const char* OpName(Op op);
const char* EventName(Event e);

}  // namespace orbeline
