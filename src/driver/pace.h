// How long a period PC takes for each row of a picture: a time model over
// the events the renderer counts for the row (render/events.h). Each event
// costs a measured number of floating-point operations of each kind and an
// estimated number of integer instructions; each machine's published clock
// counts and its clock rate turn them into seconds. docs/pace.md tells how
// the tables were made and where the model stops.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/events.h"

namespace orbeline {

class Pace {
 public:
  // "native" (as fast as this machine) and the period presets.
  static std::optional<Pace> Named(std::string_view name);
  static std::vector<std::string_view> Names();
  // One line per pace: its name and what it stands for.
  static std::string List();

  std::string_view Name() const;
  // True for native: rows take no modelled time.
  bool Native() const;
  // The seconds the machine takes for a row with these events.
  double RowSeconds(const RowEvents& events) const;

 private:
  explicit Pace(int preset) : preset_(preset) {}
  int preset_;
};

// The model's mean operations per event, of the kinds load, store, add,
// mul, div, sqrt, atan, compare, round and toInteger in that order: for
// the test that measures them afresh.
constexpr int modelOpKinds = 10;
double ModelEventOps(Event e, int kind);

}  // namespace orbeline
