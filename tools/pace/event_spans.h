// Where each event's operations run, for the build with counting
// arithmetic: while an EventSpan is open, the operations counted go to its
// event's slot; the innermost span open wins.
#pragma once

#include "counted_arithmetic.h"

namespace orbeline {

class EventSpan {
 public:
  explicit EventSpan(Event e) : outer_(opSlot) { opSlot = int(e); }
  ~EventSpan() { opSlot = outer_; }
  EventSpan(const EventSpan&) = delete;
  EventSpan& operator=(const EventSpan&) = delete;

 private:
  int outer_;
};

// The slot of operations outside every event, and the one of a pixel's own
// steps until its kind is known.
constexpr int otherSlot = opSlots - 1, pixelSlot = opSlots - 2;
static_assert(eventKinds <= pixelSlot);

}  // namespace orbeline
