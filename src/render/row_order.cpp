/*
 * Estimates each row's work as a flat charge for its width plus a share per sphere its plane cuts,
 * then sorts the rows by it.
 */
#include "render/row_order.h"

#include <algorithm>
#include <cmath>

namespace orbeline {

void OrderRowsByCost(const World& world, int first, int count, int16_t* order) {
  double cost[imageRows];
  for (int k = 0; k < count; ++k) {
    const int r = first + k;
    const Vector& n = world.tables.rowNormals[r];
    cost[k] = screenWidth;
    for (const Sphere& s : world.scene.spheres) {
      // The chord the row plane cuts, as seen from the eye.
      const double d = double(s.centre.x) * n.x + double(s.centre.y) * n.y +
                       double(s.centre.z) * n.z + world.tables.rowOffsets[r];
      // Half the chord, squared: radius 5 and d 3 leave 16, so a chord of 8.
      const double chord = double(s.radius) * s.radius - d * d;
      if (chord > 0) cost[k] += 8 * 2 * std::sqrt(chord) * 160 / (s.centre.z + 160);
    }
    // An entry is an offset: k stands for row first + k.
    order[k] = int16_t(k);
  }
  std::stable_sort(order, order + count, [&](int16_t a, int16_t b) { return cost[a] > cost[b]; });
}

}  // namespace orbeline
