// Scene files: {"spheres": [{"centre": [x, y, z], "radius": r, "spin": s,
// "texture": t}, ... three of them]}. Reals are rounded to the nearest float
// when read and written with 9 significant digits, so they read back exactly.
// A frame's file also holds "random": the state of the random numbers when
// its rows began, as 16 hexadecimal digits (the far floor's noise comes from
// them), so that the scene gives that picture again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scene/scene.h"

namespace orbeline {

// Sets the three spheres (derived fields included) from the text of a scene
// file; throws Rejected naming the file and the field at fault. Returns the
// random state the file holds, if any.
std::optional<uint64_t> ParseSceneFile(std::string_view text, const std::string& fileName, Scene& scene);

// A picture drawn at a period pace: the pace's name and the time printed.
// A scene file may carry them ("pace", "time"); they are not read.
struct PacedTime {
  std::string pace;
  float seconds;
};
std::string FormatSceneFile(const Scene& scene, const PacedTime* paced = nullptr,
                            std::optional<uint64_t> random = std::nullopt);

}  // namespace orbeline
