// Renders a batch of image rows on several threads. Rows are independent
// once the frame's spans are known; the far floor pixels of all rows are
// handed back in row and column order, so the frame does not depend on the
// number of threads.
#pragma once

#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "render/floor.h"
#include "render/frame_renderer.h"
#include "render/world.h"
#include "screen/frame.h"

namespace orbeline {

class RowWorkers {
 public:
  // A machine that refuses some of the threads renders with those it gives.
  explicit RowWorkers(int threads);
  ~RowWorkers();
  RowWorkers(const RowWorkers&) = delete;
  RowWorkers& operator=(const RowWorkers&) = delete;

  // Rows first..first+count-1, taken in the order of their expected cost;
  // their far floor pixels appended to far in row order. A fault in any row
  // is rethrown here.
  void Render(const FrameRenderer& renderer, Frame& frame, int first, int count,
              std::vector<FarFloorPixel>& far);
  // The threads rendering a batch, the caller's included.
  int Threads() const { return int(threads_.size()) + 1; }

 private:
  void Work(int index);
  void TakeRows(int index);

  std::vector<std::thread> threads_;
  // Each on a cache line of its own: idle helpers watch generation_ while
  // busy ones take rows from nextRow_.
  alignas(64) std::atomic<unsigned> generation_{0};  // a new batch, or the end when stopping_
  alignas(64) std::atomic<int> nextRow_{0};          // next row of the batch to take
  alignas(64) std::atomic<int> working_{0};          // helpers still on the batch
  std::atomic<bool> stopping_{false};

  const FrameRenderer* renderer_ = nullptr;  // the batch's, while Render runs
  Frame* frame_ = nullptr;
  int first_ = 0, count_ = 0;
  int16_t order_[imageRows];  // rows of the batch, dearest first
  struct alignas(64) RowFar {  // a cache line apart, as threads fill them at once
    std::vector<FarFloorPixel> pixels;
  };
  std::vector<RowFar> far_;  // per row of the batch
  std::vector<std::exception_ptr> faults_;       // per thread
};

}  // namespace orbeline
