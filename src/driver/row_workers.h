// Renders a batch of image rows on several threads. Rows are independent
// once the frame's spans are known; the far floor pixels of all rows are
// handed back in row and column order, so the frame does not depend on the
// number of threads.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "render/render_frame.h"

namespace orbeline {

// One image row, with the cache when there is one, else the reference
// renderer; an overflow or a division by zero in it throws.
void RenderRowChecked(const World& world, const PixelCache* cache, const FrameSpans& spans, int r,
                      Frame& frame, std::vector<FarFloorPixel>& far);

class RowWorkers {
 public:
  explicit RowWorkers(int threads);
  ~RowWorkers();
  RowWorkers(const RowWorkers&) = delete;
  RowWorkers& operator=(const RowWorkers&) = delete;

  // Rows first..first+count-1 into frame; far floor pixels appended to far.
  // A fault in any row is rethrown here.
  void Render(const World& world, const PixelCache* cache, const FrameSpans& spans, int first,
              int count, Frame& frame, std::vector<FarFloorPixel>& far);

 private:
  void Work(int index);
  void RenderShare(int index);

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  unsigned generation_ = 0;
  int pending_ = 0;
  bool stopping_ = false;

  // The current batch.
  const World* world_ = nullptr;
  const PixelCache* cache_ = nullptr;
  const FrameSpans* spans_ = nullptr;
  Frame* frame_ = nullptr;
  int first_ = 0, count_ = 0, shares_ = 1;
  std::vector<std::vector<FarFloorPixel>> far_;  // per row of the batch
  std::vector<std::exception_ptr> faults_;       // per share
};

}  // namespace orbeline
