/*
 * Sets up the fixed lights and floor and places random spheres, with DeriveSphere run after centre
 * and radius are set because its terms come from them.
 */
#include "scene/scene.h"

#include "arith/numeric.h"
#include "arith/random.h"

namespace orbeline {

void SetUpScene(Scene& scene) {
  for (int i = 0; i < lightCount; ++i) {
    // Light 0 lands at (140, 110, -160), light 1 at (300, -80, -160).
    scene.lights[i].position = {Real(X(eye.x) - 20 + 160 * i), Real(X(eye.y) + 10 - 190 * i),
                                eye.z};
  }
  Plane& floor = scene.floorPlane;
  floor.normal = {0.8f, 1, 0};
  floor.offset = Real(X(eye.y) + 50);
  floor.eyeTerm = Real(X(floor.normal.x) * eye.x + X(floor.normal.y) * eye.y +
                        X(floor.normal.z) * eye.z + floor.offset);
}

void DeriveSphere(Sphere& s) {
  const Real r = s.radius;
  s.radiusSq = r * r;
  s.toEye = {eye.x - s.centre.x, eye.y - s.centre.y,
             eye.z - s.centre.z};
  const Vector& t = s.toEye;
  // Positive while the eye lies outside the sphere.
  s.eyeTerm = Real((X(t.x) * t.x + X(t.y) * t.y) + (X(t.z) * t.z - X(r) * r));
}

void PlaceSpheres(Scene& scene, Random& random) {
  for (int i = 0; i < sphereCount; ++i) {
    Sphere& s = scene.spheres[i];
    // The order of the draws fixes which scene a random state gives.
    s.centre.x = Real(X(random()) * 640 - 100);
    s.centre.y = Real(X(random()) * 400);
    s.centre.z = Real(X(100) * i + 80);
    s.radius = Real(X(random()) * 100 + 30);
    DeriveSphere(s);
    s.spin = RoundToInteger(Floor(X(random()) * 127), "PlaceSpheres");
    // A draw of 0.5 gives floor(1.49995) - 1 = 0.
    s.texture = RoundToInteger(Floor(X(random()) * 2.9999f) - 1, "PlaceSpheres");
  }
}

}  // namespace orbeline
