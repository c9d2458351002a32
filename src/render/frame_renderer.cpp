/*
 * Keeps what lasts for the run apart from what lasts for one picture: the constructor fills the
 * pixel cache, StartPicture renews the sphere data, and RenderRow only reads them.
 */
#include "render/frame_renderer.h"

#include "arith/numeric.h"
#include "render/row.h"
#include "render/row_order.h"

namespace orbeline {

FrameRenderer::FrameRenderer(const World& world)
    : world_(world), cache_(std::make_unique<PixelCache>()) {
  // StartPicture does not repeat this, so lights or floor changed later would leave the cache
  // stale.
  PreparePixelCache(world_, *cache_);
}

FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::StartPicture() {
  FindPassedRows(world_, passed_);
  FindSphereShadows(world_.scene, shadows_);
}

template <class Tally>
void FrameRenderer::RenderRow(int r, Frame& frame, std::vector<FarFloorPixel>& far, Tally& tally) const {
  CheckedRow([&] {
    RowSpan spans[sphereCount];
    RowSpans(world_, passed_, r, spans, tally);
    orbeline::RenderRow(world_, *cache_, shadows_, spans, r, frame, far, tally);
  });
}
// The template's body is not in the header, so another tally type needs its own instantiation
// here.
template void FrameRenderer::RenderRow(int, Frame&, std::vector<FarFloorPixel>&, NoEvents&) const;
template void FrameRenderer::RenderRow(int, Frame&, std::vector<FarFloorPixel>&, RowEvents&) const;

void FrameRenderer::OrderRows(int first, int count, int16_t* order) const {
  OrderRowsByCost(world_, first, count, order);
}

}  // namespace orbeline
