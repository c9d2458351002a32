/*
 * Draws a picture by running the templated render steps with the Exhaustive policy, one row after
 * another. StartPicture has to come before the first row, since it fills the passed rows from
 * which each row's sphere spans are made. The spans then go down through RenderRow to ShadePixel,
 * which settles one column at a time. Far floor pixels wait in a list until their row is done.
 */
#include "reference/renderer.h"

#include "arith/numeric.h"
#include "reference/exhaustive.h"
#include "render/camera.h"
#include "render/frame_renderer.h"
#include "render/lighting.h"
#include "render/reflection.h"
#include "render/row.h"

namespace orbeline::reference {

void PlainRenderer::StartPicture() { FindPassedRows(world_, passed_); }

void PlainRenderer::RenderRow(int r, Frame& frame, std::vector<FarFloorPixel>& far,
                              RowEvents& tally) const {
  // Raised arithmetic flags are looked at only after the last column, so the frame may already
  // hold this row's pixels when the fault is thrown.
  CheckedRow([&] {
    RowSpan spans[sphereCount];
    RowSpans(world_, passed_, r, spans, tally);
    // Qualified because the member of the same name hides the free function here.
    reference::RenderRow(world_, spans, r, frame, far, tally);
  });
}

void RenderFrame(const World& world, Random& random, Frame& frame) {
  PlainRenderer plain(world);
  plain.StartPicture();
  std::vector<FarFloorPixel> far;
  // The steps need a tally to add to; this one is dropped at the end.
  RowEvents events;
  RenderRowsInTurn(plain, firstImageRow, imageRows, random, frame, far, events);
}

void RenderRow(const World& world, const RowSpan (&spans)[sphereCount], int r, Frame& frame,
               std::vector<FarFloorPixel>& far, RowEvents& tally) {
  const Real rowSquareSum = RowSquareSum(r);
  for (int x = 0; x < screenWidth; ++x) {
    int colour;
    Real farLight = 0;
    // A ray that meets nothing leaves the frame's pixel as it was.
    if (ShadePixel(world, spans, x, r, rowSquareSum, colour, farLight, tally)) {
      DrawPixel(x, ScreenLine(r), colour, farLight, frame, far);
    }
  }
}

bool ShadePixel(const World& world, const RowSpan (&spans)[sphereCount], int x, int r,
                Real rowSquareSum, int& colour, Real& farLight, RowEvents& tally) {
  // The floor only for a ray that meets no sphere, lit step by step.
  const Vector ray = PixelRay(world.tables, x, r, rowSquareSum);
  Real nearestDistance = 1e9f;
  const int nearest =
      NearestFromEye<Exhaustive>(world.scene, SpheresAt(spans, x), ray, nearestDistance, tally);
  // A sphere that is hit wins over the floor without any comparison of their distances.
  if (nearest >= 0) {
    tally.Add(Event::spherePixel);
    // With anySphereShadows every sphere is a shadow candidate, so no per-scene shadow sets have
    // to be found first.
    colour = ShadeSphere<Exhaustive>(world, anySphereShadows, nearest, nearestDistance, ray, tally);
    return true;
  }
  return ShadeFloor<Exhaustive>(world.scene, ray, colour, farLight, tally);
}

void LightIntensity(const Scene& scene, const Vector& point, const Vector& view,
                    const Vector& normal, Real& intensity) {
  // The default arguments apply: every sphere may cast a shadow, and the events are discarded.
  orbeline::LightIntensity<Exhaustive>(scene, point, view, normal, intensity);
}

void TraceReflection(const World& world, Vector& point, Vector& direction, Real& accumulated,
                     Real& depth) {
  orbeline::TraceReflection<Exhaustive>(world, anySphereShadows, point, direction, accumulated, depth);
}

X SampleTexture(const Textures& textures, const Vector& surfaceNormal, const Sphere& sphere) {
  return orbeline::SampleTexture<WorkingArcTangent>(textures, surfaceNormal, sphere);
}

}  // namespace orbeline::reference
