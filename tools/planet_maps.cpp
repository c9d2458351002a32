#include "planet_maps.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "noise.h"

namespace orbeline {

namespace {

// Where a texel lies on the unit sphere, as the sampler wraps the map:
// column c at longitude 2 pi c / 128 (so column 127 runs on into column 0),
// row r at height 1 - r / 63 (row 0 the top pole, rows even in height).
struct SpherePlace {
  Point3 p;
  double longitude, height, ring;  // ring: radius of the circle of latitude
};

SpherePlace Place(int column, int row) {
  const double height = std::max(-1.0, 1 - row / 63.0);
  const double ring = std::sqrt(std::max(0.0, 1 - height * height));
  const double longitude = 2 * pi * column / mapSize;
  return {{ring * Cosine(longitude), height, ring * Sine(longitude)}, longitude, height, ring};
}

uint8_t ToTexel(double value) { return uint8_t(std::lround(std::clamp(value, 0.0, 255.0))); }

template <class Shade>
TextureMap Generate(Shade shade) {
  TextureMap map;
  for (int row = 0; row < mapSize; ++row) {
    for (int column = 0; column < mapSize; ++column) {
      Texel(map, column, row) = ToTexel(shade(Place(column, row)));
    }
  }
  return map;
}

// Longitude difference folded into -pi..pi.
double LongitudeOffset(double longitude, double centre) {
  double d = longitude - centre;
  if (d > pi) d -= 2 * pi;
  if (d < -pi) d += 2 * pi;
  return d;
}

// An oval on the sphere: its offsets from the centre in units of its semi-axes.
struct Oval {
  double longitude, height, halfWidth, halfHeight;  // half-sizes in radians

  double Distance(const SpherePlace& s, double* ex = nullptr, double* ey = nullptr) const {
    const double ring = std::sqrt(1 - height * height);
    const double x = LongitudeOffset(s.longitude, longitude) * ring / halfWidth;
    const double y = (s.height - height) / ring / halfHeight;
    if (ex) *ex = x, *ey = y;
    return std::sqrt(x * x + y * y);
  }
};

// --- jupiter2 --------------------------------------------------------------

// Band edges from north to south (in height) and the brightness between them.
constexpr double bandEdges[] = {0.86, 0.74, 0.63, 0.52, 0.40, 0.27, 0.08, -0.06, -0.24, -0.42, -0.53, -0.65, -0.78, -0.88};
constexpr double bandLevels[] = {92, 118, 150, 108, 172, 96, 205, 150, 88, 192, 112, 165, 104, 140, 95};

double BandBrightness(double height) {
  double level = bandLevels[0];
  for (size_t i = 0; i < std::size(bandEdges); ++i) {
    level += (bandLevels[i + 1] - bandLevels[i]) * Smooth((bandEdges[i] + 0.018 - height) / 0.036);
  }
  return level;
}

const Oval greatStorm{2 * pi * 0.30, -0.33, 0.40, 0.20};
const Oval whiteOvals[] = {{2 * pi * 0.62, -0.595, 0.13, 0.055}, {2 * pi * 0.80, -0.59, 0.11, 0.05},
                           {2 * pi * 0.95, -0.60, 0.12, 0.05}, {2 * pi * 0.10, -0.705, 0.10, 0.045}};
const Oval darkBarges[] = {{2 * pi * 0.18, 0.34, 0.20, 0.06}, {2 * pi * 0.55, 0.33, 0.16, 0.05},
                           {2 * pi * 0.86, 0.35, 0.14, 0.05}};

double Jupiter(const SpherePlace& s) {
  const Point3& p = s.p;
  // Band lines bend around the storm like flow around an obstacle.
  double ex, ey;
  const double r = greatStorm.Distance(s, &ex, &ey);
  double height = s.height;
  if (r > 1) {
    const double bend = 1 / (r * r) * (1 - Smooth((r - 2.5) / 2.0));
    height -= (s.height - greatStorm.height) * bend;
  } else {
    height = greatStorm.height;
  }
  // Wavy, turbulent band edges: slow waves along the bands, fine eddies.
  height += 0.06 * FractalNoise(Scale(p, 3, 6, 3), 4, 11);
  height += 0.02 * FractalNoise(Scale(p, 10, 16, 10), 3, 12);
  double value = BandBrightness(height);
  // Streaks drawn out along the bands, and the mottled polar regions.
  value *= 1 + 0.16 * FractalNoise(Scale(p, 5, 40, 5), 4, 13);
  const double polar = Smooth((std::abs(s.height) - 0.84) / 0.12);
  value = Mix(value, 100 + 40 * FractalNoise(Scale(p, 9), 4, 14), polar);

  // The great storm: a bright swirling oval with a dark collar and a pale hollow.
  const double twist = 3.2 * (1 - std::min(r, 1.0)) * (1 - std::min(r, 1.0));
  const double c = Cosine(twist), sn = Sine(twist);
  const Point3 swirl{(ex * c - ey * sn) * 1.6, (ex * sn + ey * c) * 1.6, 5.0};
  const double core = 226 - 45 * r * r + 30 * FractalNoise(swirl, 4, 15);
  value = Mix(value, core, Smooth((1.0 - r) / 0.16));
  value -= 65 * Smooth(1 - std::abs(r - 1.0) / 0.12);
  value += 30 * Smooth(1 - std::abs(r - 1.3) / 0.3);

  for (const Oval& o : whiteOvals) {
    const double d = o.Distance(s);
    value = Mix(value, 240, Smooth((1.15 - d) / 0.5));
    value -= 45 * Smooth(1 - std::abs(d - 1.2) / 0.25);
  }
  for (const Oval& o : darkBarges) value = Mix(value, 62, Smooth((1.1 - o.Distance(s)) / 0.5));
  return value;
}

// --- earth2 ----------------------------------------------------------------

// Land height: fractal noise on the sphere, its domain warped for ragged coasts.
double Relief(const Point3& p) {
  const Point3 warp{FractalNoise(Scale(p, 1.3), 3, 21), FractalNoise(Scale(p, 1.3), 3, 22),
                    FractalNoise(Scale(p, 1.3), 3, 23)};
  return FractalNoise(Add(Scale(p, 1.3), Scale(warp, 0.6)), 6, 24);
}

// The height that leaves this fraction of the surface as sea. Rows are even
// in height, so every texel covers about the same area of the sphere.
double SeaLevel(const std::vector<double>& relief, double seaFraction) {
  std::vector<double> sorted = relief;
  const size_t k = size_t(seaFraction * double(sorted.size()));
  std::nth_element(sorted.begin(), sorted.begin() + k, sorted.end());
  return sorted[k];
}

double Earth(const SpherePlace& s, double relief, double sea) {
  const Point3& p = s.p;
  const double latitude = std::abs(s.height);
  // Shallow water along the coasts, darker deeps.
  const double ocean = 54 + 34 * Smooth(1 + (relief - sea) / 0.16) + 5 * FractalNoise(Scale(p, 8), 3, 31);
  // Lowlands, brighter highlands and ranges, pale deserts near the tropics,
  // darker forest at the equator.
  const double elevation = Clamp01((relief - sea) / 0.35);
  const double ranges = 1 - std::abs(FractalNoise(Scale(p, 5), 4, 32));
  double land = 140 + 45 * elevation + 35 * ranges * elevation;
  const double desert = Smooth(1 - std::abs(latitude - 0.40) / 0.2) *
                        Smooth(0.5 + 2.5 * FractalNoise(Scale(p, 2.5), 3, 33));
  land += 40 * desert - 18 * Smooth(1 - latitude / 0.25) + 12 * FractalNoise(Scale(p, 12), 3, 34);
  // The coast blends over a narrow band of heights, so it steps less at the
  // size of a texel.
  const double value = Mix(ocean, land, Smooth((relief - sea) / 0.05 + 0.5));
  // Polar ice with ragged edges, over land and sea alike.
  const double ice = Smooth((latitude + 0.08 * FractalNoise(Scale(p, 5), 4, 35) - 0.82) / 0.04);
  return Mix(value, 240 + 12 * FractalNoise(Scale(p, 12), 3, 36), ice);
}

}  // namespace

TextureMap JupiterMap() { return Generate(Jupiter); }

TextureMap EarthMap() {
  std::vector<double> relief(mapSize * mapSize);
  for (int row = 0; row < mapSize; ++row) {
    for (int column = 0; column < mapSize; ++column) {
      relief[row * mapSize + column] = Relief(Place(column, row).p);
    }
  }
  const double sea = SeaLevel(relief, 0.68);
  TextureMap map;
  for (int row = 0; row < mapSize; ++row) {
    for (int column = 0; column < mapSize; ++column) {
      Texel(map, column, row) = ToTexel(Earth(Place(column, row), relief[row * mapSize + column], sea));
    }
  }
  return map;
}

}  // namespace orbeline
