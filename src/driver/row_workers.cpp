#include "driver/row_workers.h"

#include <chrono>
#include <system_error>

#ifdef __linux__
#include <pthread.h>
#endif

#include "platform/numeric.h"

namespace orbeline {

void RenderRowChecked(const FrameJob& job, int r, std::vector<FarFloorPixel>& far) {
  ClearArithmetic();
  if (job.cache) {
    RowSpan spans[sphereCount];
    RowSpans(*job.world, *job.passed, r, spans);
    RenderRowFast(*job.world, *job.cache, *job.shadows, spans, r, *job.frame, far);
  } else {
    RenderRow(*job.world, job.spans->of(r), r, *job.frame, far);
  }
  CheckArithmetic("RenderFrame");
}

RowWorkers::RowWorkers(int threads) : far_(imageRows), faults_(threads) {
  try {
    for (int i = 1; i < threads; ++i) threads_.emplace_back(&RowWorkers::Work, this, i);
  } catch (const std::system_error&) {
  }
}

RowWorkers::~RowWorkers() {
  stopping_ = true;
  ++generation_;
  generation_.notify_all();
  for (std::thread& t : threads_) t.join();
}

// Rows are taken one at a time from a shared counter, so a thread that
// meets cheap rows takes more of them.
void RowWorkers::TakeRows(int index) {
  try {
    for (int i; (i = nextRow_.fetch_add(1, std::memory_order_relaxed)) < count_;) {
      const int k = order_[i];
      far_[k].pixels.clear();
      RenderRowChecked(job_, first_ + k, far_[k].pixels);
    }
  } catch (...) {
    faults_[index] = std::current_exception();
    nextRow_ = count_;  // the others stop at their next row
  }
}

void RowWorkers::Work(int index) {
#ifdef __linux__
  pthread_setname_np(pthread_self(), "orbeline-rows");  // as tools and top -H show it
#endif
  unsigned seen = 0;
  for (;;) {
    // Spin for a moment for the next batch (frames rendered back to back
    // follow within microseconds), then sleep until woken.
    unsigned now = generation_.load(std::memory_order_acquire);
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    for (int spin = 0; now == seen; ++spin) {
      if (spin % 64 == 0 && std::chrono::steady_clock::now() > until) break;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
      now = generation_.load(std::memory_order_acquire);
    }
    while (now == seen) {
      generation_.wait(seen, std::memory_order_acquire);
      now = generation_.load(std::memory_order_acquire);
    }
    seen = now;
    if (stopping_) return;
    TakeRows(index);
    working_.fetch_sub(1, std::memory_order_acq_rel);
  }
}

void RowWorkers::Render(const FrameJob& job, int first, int count,
                        std::vector<FarFloorPixel>& far) {
  job_ = job;
  first_ = first;
  count_ = count;
  OrderRowsByCost(*job.world, first, count, order_);
  for (auto& fault : faults_) fault = nullptr;
  nextRow_.store(0, std::memory_order_relaxed);
  working_.store(int(threads_.size()), std::memory_order_relaxed);
  generation_.fetch_add(1, std::memory_order_release);
  generation_.notify_all();
  TakeRows(0);
  while (working_.load(std::memory_order_acquire) != 0) std::this_thread::yield();
  for (auto& fault : faults_) {
    if (fault) std::rethrow_exception(fault);
  }
  for (int k = 0; k < count; ++k) far.insert(far.end(), far_[k].pixels.begin(), far_[k].pixels.end());
}

}  // namespace orbeline
