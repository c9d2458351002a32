// The scene: viewpoint, three spheres, two lights and the floor plane.
#pragma once

#include <cstdint>

#include "arith/extended.h"

namespace orbeline {

class Random;

struct Vector {
  Real x, y, z;
};

struct Sphere {
  Vector centre;
  Real radius;
  Real radiusSq;   // radius * radius
  Vector toEye;     // eye - centre
  Real eyeTerm;    // toEye . toEye - radius^2
  int16_t spin;     // texture column offset, 0..126
  int16_t texture;  // texture slot 0 or 1, -1 for none
};

struct Light {
  Vector position;
};

// Points P with normal . P + offset = 0.
struct Plane {
  Vector normal;
  Real offset;
  Real eyeTerm;  // normal . eye + offset
};

constexpr int sphereCount = 3;
constexpr int lightCount = 2;
constexpr Vector eye{160, 100, -160};

struct Scene {
  Sphere spheres[sphereCount];
  Light lights[lightCount];
  Plane floorPlane;
};

// Lights and the floor; run once.
void SetUpScene(Scene& scene);
// Fills the derived fields of a sphere from centre, radius and eye.
void DeriveSphere(Sphere& sphere);
// New random centre, radius, spin and texture for every sphere.
void PlaceSpheres(Scene& scene, Random& random);

}  // namespace orbeline
