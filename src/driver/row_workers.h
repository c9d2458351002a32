// Renders a batch of image rows on several threads. Rows are independent
// once the frame's spans are known; the far floor pixels of all rows are
// handed back in row and column order, so the frame does not depend on the
// number of threads.
#pragma once

#include <atomic>
#include <cstdint>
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
  // their far floor pixels appended to far in row order. Returns once the
  // rows are done, whichever threads did them: a helper that is late to
  // wake finds none left and goes back to sleep. A fault in any row is
  // rethrown here.
  void Render(const FrameRenderer& renderer, Frame& frame, int first, int count,
              std::vector<FarFloorPixel>& far);
  // The threads rendering a batch, the caller's included.
  int Threads() const { return int(threads_.size()) + 1; }

 private:
  void Work();
  void TakeRows();
  void RowsDone(int rows, int count);
  int Abandon();

  std::vector<std::thread> threads_;
  // Each on a cache line of its own: idle helpers sleep on generation_,
  // busy ones take rows through claim_ and count them into done_.
  alignas(64) std::atomic<unsigned> generation_{0};  // a new batch, or the end when stopping_
  // The batch's row taking: its number in the high 32 bits, then the
  // count of its rows and the next row to take, 16 bits each. A row is
  // taken by one compare-and-swap, which succeeds only while the batch is
  // the current one, so a thread never takes a row of a batch that ended.
  alignas(64) std::atomic<uint64_t> claim_{0};
  alignas(64) std::atomic<int> done_{0};  // rows of the batch done (or given up after a fault)
  std::atomic<bool> stopping_{false};
  std::atomic<bool> faulted_{false};

  const FrameRenderer* renderer_ = nullptr;  // the batch's, while Render runs
  Frame* frame_ = nullptr;
  int first_ = 0;
  int16_t order_[imageRows];  // rows of the batch, dearest first
  struct alignas(64) RowFar {  // a cache line apart, as threads fill them at once
    std::vector<FarFloorPixel> pixels;
  };
  std::vector<RowFar> far_;  // per row of the batch
  std::exception_ptr fault_;  // the batch's first, set by the thread that set faulted_
};

}  // namespace orbeline
