// Failures of the core: thrown, and reported by the driver.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace orbeline {

// A run-time fault ("Overflow", "File not found", ...) and where it arose.
struct Fault : std::runtime_error {
  Fault(const std::string& message, std::string place)
      : std::runtime_error(message), where(std::move(place)) {}
  std::string where;
  std::string hint;  // a line of advice shown after the report, or empty
};

// An input file (texture map, scene) that fails its reader's checks.
struct Rejected : std::runtime_error {
  Rejected(const std::string& file, const std::string& reason)
      : std::runtime_error(file + ": " + reason) {}
};

}  // namespace orbeline
