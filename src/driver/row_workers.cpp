#include "driver/row_workers.h"

#include "platform/numeric.h"

namespace orbeline {

void RenderRowChecked(const World& world, const PixelCache* cache, const FrameSpans& spans, int r,
                      Frame& frame, std::vector<FarFloorPixel>& far) {
  ClearArithmetic();
  if (cache) {
    RenderRowFast(world, *cache, spans.of(r), r, frame, far);
  } else {
    RenderRow(world, spans.of(r), r, frame, far);
  }
  CheckArithmetic("RenderFrame");
}

RowWorkers::RowWorkers(int threads) : shares_(threads), far_(imageRows), faults_(threads) {
  for (int i = 1; i < threads; ++i) threads_.emplace_back(&RowWorkers::Work, this, i);
}

RowWorkers::~RowWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

// Share i takes rows first + i, first + i + shares, ...: neighbouring rows
// cost alike, so the shares stay even.
void RowWorkers::RenderShare(int index) {
  try {
    for (int k = index; k < count_; k += shares_) {
      const int r = first_ + k;
      std::vector<FarFloorPixel>& far = far_[k];
      far.clear();
      RenderRowChecked(*world_, cache_, *spans_, r, *frame_, far);
    }
  } catch (...) {
    faults_[index] = std::current_exception();
  }
}

void RowWorkers::Work(int index) {
  unsigned seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
    }
    RenderShare(index);
    {
      std::lock_guard lock(mutex_);
      if (--pending_ == 0) finished_.notify_one();
    }
  }
}

void RowWorkers::Render(const World& world, const PixelCache* cache, const FrameSpans& spans,
                        int first, int count, Frame& frame, std::vector<FarFloorPixel>& far) {
  world_ = &world;
  cache_ = cache;
  spans_ = &spans;
  frame_ = &frame;
  first_ = first;
  count_ = count;
  for (auto& fault : faults_) fault = nullptr;
  {
    std::lock_guard lock(mutex_);
    pending_ = int(threads_.size());
    ++generation_;
  }
  wake_.notify_all();
  RenderShare(0);
  {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return pending_ == 0; });
  }
  for (auto& fault : faults_) {
    if (fault) std::rethrow_exception(fault);
  }
  for (int k = 0; k < count; ++k) far.insert(far.end(), far_[k].begin(), far_[k].end());
}

}  // namespace orbeline
