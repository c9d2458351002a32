#include "render/frame_renderer.h"

#include "arith/numeric.h"
#include "render/row.h"
#include "render/row_order.h"

namespace orbeline {

FrameRenderer::FrameRenderer(const World& world)
    : world_(world), cache_(std::make_unique<PixelCache>()) {
  PreparePixelCache(world_, *cache_);
}

FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::StartPicture() {
  FindPassedRows(world_, passed_);
  FindSphereShadows(world_.scene, shadows_);
}

RowEvents FrameRenderer::RenderRow(int r, Frame& frame, std::vector<FarFloorPixel>& far) const {
  return CheckedRow([&] {
    RowSpan spans[sphereCount];
    RowSpans(world_, passed_, r, spans);
    orbeline::RenderRow(world_, *cache_, shadows_, spans, r, frame, far);
  });
}

void FrameRenderer::OrderRows(int first, int count, int16_t* order) const {
  OrderRowsByCost(world_, first, count, order);
}

}  // namespace orbeline
