/*
 * Turns a point and a seed into repeatable noise without keeping any state. FractalNoise sums
 * octaves of GradientNoise, which hashes the eight corners of the point's cell and blends their
 * gradients.
 */
#include "noise.h"

#include <cmath>

namespace orbeline {

namespace {

// Each step can be undone (the multipliers are odd), so different inputs never give the same
// result.
uint32_t Scramble(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// Dot product of the offset with one of the twelve cube-edge directions.
double Gradient(uint32_t h, double x, double y, double z) {
  // Sixteen values share twelve directions: 12, 13, 14 and 15 repeat 0, 9, 1 and 11.
  h &= 15;
  const double u = h < 8 ? x : y;
  const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
  return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

// Slope and curvature are 0 at both ends, so neighbouring cells join without a crease.
double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

}  // namespace

uint32_t HashCell(int32_t x, int32_t y, int32_t z, uint32_t seed) {
  // Scramble maps 0 to 0; without the constant, seed 0 would hash cell (0, 0, 0) to 0.
  uint32_t h = Scramble(seed + 0x9E3779B9u);
  h = Scramble(h ^ uint32_t(x));
  h = Scramble(h ^ uint32_t(y));
  return Scramble(h ^ uint32_t(z));
}

double GradientNoise(const Point3& p, uint32_t seed) {
  // Floor, not truncation, keeps offsets in 0..1 below zero too: -0.25 lies in cell -1 at 0.75.
  const double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
  const int32_t ix = int32_t(fx), iy = int32_t(fy), iz = int32_t(fz);
  const double x = p.x - fx, y = p.y - fy, z = p.z - fz;
  auto corner = [&](int dx, int dy, int dz) {
    return Gradient(HashCell(ix + dx, iy + dy, iz + dz, seed), x - dx, y - dy, z - dz);
  };
  const double u = Fade(x), v = Fade(y), w = Fade(z);
  const double x00 = Mix(corner(0, 0, 0), corner(1, 0, 0), u);
  const double x10 = Mix(corner(0, 1, 0), corner(1, 1, 0), u);
  const double x01 = Mix(corner(0, 0, 1), corner(1, 0, 1), u);
  const double x11 = Mix(corner(0, 1, 1), corner(1, 1, 1), u);
  return Mix(Mix(x00, x10, v), Mix(x01, x11, v), w);
}

double FractalNoise(const Point3& p, int octaves, uint32_t seed) {
  double sum = 0, weight = 1, total = 0, frequency = 1;
  // Needs at least one octave, or the division at the end is 0 / 0.
  for (int i = 0; i < octaves; ++i) {
    sum += weight * GradientNoise(Scale(p, frequency), seed + uint32_t(i) * 1013u);
    total += weight;
    weight *= 0.5;
    frequency *= 2;
  }
  return sum / total;
}

double Sine(double x) {
  x -= 2 * pi * std::nearbyint(x / (2 * pi));  // -pi..pi
  // sin(pi - x) = sin(x) folds the argument into -pi/2..pi/2, where the terms up to x^19 suffice.
  if (x > pi / 2) x = pi - x;
  if (x < -pi / 2) x = -pi - x;
  const double x2 = x * x;
  double term = x, sum = x;
  for (int k = 1; k <= 9; ++k) {
    term *= -x2 / ((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sum;
}

double Cosine(double x) { return Sine(x + pi / 2); }

double Clamp01(double t) { return t < 0 ? 0 : t > 1 ? 1 : t; }

double Smooth(double t) {
  t = Clamp01(t);
  return t * t * (3 - 2 * t);
}

double Mix(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace orbeline
