// The plain renderer the tests hold the product to: the renderer's own steps
// without any of the work it saves, so no pixel cache, no sphere or shadow
// candidates, no miss tests, the arc tangent at working precision, the floor
// lit only where a ray meets no sphere, and the rows one after the other on
// one thread.
#pragma once

#include <vector>

#include "render/events.h"
#include "render/floor.h"
#include "render/row_span.h"
#include "render/world.h"
#include "screen/frame.h"

namespace orbeline {
class Random;
}

namespace orbeline::reference {

// The plain steps' rows of a picture, started for each scene as the
// product's FrameRenderer is: the rows on which spheres are passed, then
// one row at a time.
class PlainRenderer {
 public:
  explicit PlainRenderer(const World& world) : world_(world) {}
  void StartPicture();
  // As FrameRenderer::RenderRow.
  void RenderRow(int r, Frame& frame, std::vector<FarFloorPixel>& far, RowEvents& tally) const;
  const PassedRows& Passed() const { return passed_; }

 private:
  const World& world_;
  PassedRows passed_{};
};

// Image rows 20..179 of the world's scene, far floor noise included, as the
// frame cycle draws them; an overflow or a division by zero throws.
void RenderFrame(const World& world, Random& random, Frame& frame);

// The pixels of image row r; far floor pixels are appended to far, the
// events to tally.
void RenderRow(const World& world, const RowSpan (&spans)[sphereCount], int r, Frame& frame,
               std::vector<FarFloorPixel>& far, RowEvents& tally);

// One pixel: false when nothing is hit; colour -1 and farLight for a far
// floor pixel.
bool ShadePixel(const World& world, const RowSpan (&spans)[sphereCount], int x, int r,
                Real rowSquareSum, int& colour, Real& farLight, RowEvents& tally);

void LightIntensity(const Scene& scene, const Vector& point, const Vector& view,
                    const Vector& normal, Real& intensity);
void TraceReflection(const World& world, Vector& point, Vector& direction, Real& accumulated,
                     Real& depth);
X SampleTexture(const Textures& textures, const Vector& surfaceNormal, const Sphere& sphere);

}  // namespace orbeline::reference
