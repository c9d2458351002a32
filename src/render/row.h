// One image row: a primary ray per pixel, nearest sphere first, else the
// floor; row r is drawn on screen line 199 - r.
#pragma once

#include <bit>
#include <vector>

#include "arith/numeric.h"
#include "geometry/sphere_roots.h"
#include "geometry/vector_ops.h"
#include "render/events.h"
#include "render/floor.h"
#include "render/lighting.h"
#include "render/pixel_cache.h"
#include "render/reflection.h"
#include "render/row_span.h"
#include "render/shortcuts.h"
#include "render/surface.h"
#include "render/world.h"
#include "screen/frame.h"

namespace orbeline {

// Colour of the primary ray's hit on sphere index at distance t: its light,
// plus the mirror's share of what the mirror ray gathers, scaled by the
// texture; the events go to tally.
template <class Policy, class Tally>
int ShadeSphere(const World& world, const SphereShadows& shadows, int index, Real t,
                const Vector& ray, Tally& tally) {
  SurfaceHit hit;
  const Real light = ShadeSurface<Policy>(world.scene, shadows, index, eye, ray, t, hit, tally);
  Real reflectedLight = 0;
  // A mirror ray that no sphere can give a usable root adds nothing: the
  // tracer would find that at once.
  if (light < 255) {
    const unsigned tried = MirrorCandidates<Policy>(shadows, hit.point, hit.mirror, hit.start);
    if (tried == 0) {
      tally.Add(Event::mirrorRay);
    } else {
      Real bounceDepth = 0;
      TraceReflection<Policy>(world, shadows, hit.point, hit.mirror, reflectedLight, bounceDepth,
                              hit.start, tried, tally);
    }
  }
  Real pixelShade = AddMirrored<Policy>(light, reflectedLight);
  if (pixelShade > 255) pixelShade = 255;
  pixelShade = ScaleByTexture<Policy>(world.textures, world.scene.spheres[index], hit.normal,
                                      pixelShade, pixelTextureDivisor, tally);
  if (pixelShade > 255) pixelShade = 255;
  return Policy::RoundToInteger(pixelShade, renderingWhere);
}

// The sphere nearest along a primary ray among those in held (the spheres
// whose span holds its column), -1 for none; nearestDistance starts as the
// bound and ends as the distance. The plain steps test each of them.
template <class Policy, class Tally>
int NearestFromEye(const Scene& scene, unsigned held, const Vector& ray, Real& nearestDistance,
                   Tally& tally) {
  tally.Add(Event::sphereTest, uint32_t(std::popcount(held)));
  const EventSpan span(Event::sphereTest);
  return NearestRoot<Policy>(
      held,
      [&](int i, Real& b, Real& c) {
        const Sphere& s = scene.spheres[i];
        if (!Policy::PrimaryMayHit(s, ray)) return false;
        b = StoredTwiceDot<Policy>(s.toEye, ray);
        c = s.eyeTerm;
        return true;
      },
      nearestDistance);
}

// The floor steps of a primary ray that meets no sphere, from its floor
// sample; results as for ShadePixel.
template <class Policy, class Tally>
bool ShadeFloorPixel(const Scene& scene, const SphereShadows& shadows, const FloorSample& floor,
                     const unsigned (&floorCandidates)[lightCount], int& colour, Real& farLight,
                     Tally& tally) {
  if (floor.kind == FloorSample::noFloor) {
    tally.Add(Event::emptyPixel);
    return false;
  }
  const int shadowed = ShadowedLamps<Policy>(scene, shadows, floor, floorCandidates, tally);
  tally.Add(Event::litLamp, uint32_t(lightCount - std::popcount(unsigned(shadowed))));
  if (floor.kind == FloorSample::farFloor) {
    tally.Add(Event::farFloorPixel);
    farLight = floor.light[shadowed];
    colour = -1;
  } else {
    tally.Add(Event::floorPixel);
    colour = floor.colour[shadowed];
  }
  return true;
}

// The pixel steps of a column, given its primary ray, floor sample and the
// spheres whose span holds it: false when nothing is hit (the pixel keeps
// the screen's colour); colour -1 and farLight for a far floor pixel.
// floorCandidates: per lamp, the spheres that may shadow the floor point.
template <class Policy, class Tally>
bool ShadePixel(const World& world, const SphereShadows& shadows, unsigned held, const Vector& ray,
                const FloorSample& floor, const unsigned (&floorCandidates)[lightCount],
                int& colour, Real& farLight, Tally& tally) {
  Real nearestDistance = 1e9f;
  const int nearestSphere = NearestFromEye<Policy>(world.scene, held, ray, nearestDistance, tally);
  if (nearestSphere >= 0) {
    tally.Add(Event::spherePixel);
    colour = ShadeSphere<Policy>(world, shadows, nearestSphere, nearestDistance, ray, tally);
    return true;
  }
  return ShadeFloorPixel<Policy>(world.scene, shadows, floor, floorCandidates, colour, farLight, tally);
}

// A shaded pixel onto line: stored, or appended to far for a far floor one.
// An image row's pixel always lies on the screen.
inline void DrawPixel(int x, int line, int colour, Real farLight, Frame& frame,
                      std::vector<FarFloorPixel>& far) {
  if (colour < 0) {
    far.push_back({int16_t(x), int16_t(line), farLight});
  } else {
    frame.pixels[line][x] = uint8_t(colour);
  }
}

// The pixels of image row r from the cache, with the sphere shadows found
// for the frame; far floor pixels are appended to far, the events to tally
// (RowEvents or NoEvents).
template <class Tally>
void RenderRow(const World& world, const PixelCache& cache, const SphereShadows& shadows,
               const RowSpan (&spans)[sphereCount], int r, Frame& frame,
               std::vector<FarFloorPixel>& far, Tally& tally);

}  // namespace orbeline
