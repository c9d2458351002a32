// Deterministic noise for the map generator: integer hashing, gradient noise
// and the few real functions it needs, all from +, -, *, / and square root,
// so every IEEE machine gives the same bytes.
#pragma once

#include <cstdint>

namespace orbeline {

struct Point3 {
  double x, y, z;
};

inline Point3 Scale(const Point3& p, double sx, double sy, double sz) {
  return {p.x * sx, p.y * sy, p.z * sz};
}
inline Point3 Scale(const Point3& p, double s) { return Scale(p, s, s, s); }
inline Point3 Add(const Point3& p, const Point3& q) { return {p.x + q.x, p.y + q.y, p.z + q.z}; }

constexpr double pi = 3.14159265358979323846;

uint32_t HashCell(int32_t x, int32_t y, int32_t z, uint32_t seed);

// Gradient noise on the integer lattice, about -1..1, 0 at lattice points.
double GradientNoise(const Point3& p, uint32_t seed);

// Octaves of gradient noise, each twice the frequency and half the weight of
// the one before, divided by the total weight.
double FractalNoise(const Point3& p, int octaves, uint32_t seed);

// Sine and cosine by a reduced argument and a Taylor series.
double Sine(double x);
double Cosine(double x);

double Clamp01(double t);
// 0 at t <= 0, 1 at t >= 1, smooth in between.
double Smooth(double t);
double Mix(double a, double b, double t);

}  // namespace orbeline
