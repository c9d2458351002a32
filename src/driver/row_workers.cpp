#include "driver/row_workers.h"

#include <chrono>
#include <string>
#include <system_error>

#ifdef __linux__
#include <pthread.h>
#endif

#include "base/fault.h"

namespace orbeline {

// A thread that cannot be started (no memory for its stack, or a limit on
// threads) is an error, reported after the ones started have ended.
RowWorkers::RowWorkers(int threads) : far_(imageRows), faults_(size_t(threads)) {
  try {
    threads_.reserve(size_t(threads));
    for (int i = 1; i < threads; ++i) threads_.emplace_back(&RowWorkers::Work, this, i);
  } catch (const std::exception& e) {
    stopping_ = true;
    ++generation_;
    generation_.notify_all();
    for (std::thread& t : threads_) t.join();
    const auto* failed = dynamic_cast<const std::system_error*>(&e);
    const bool noMemory = !failed || failed->code() == std::errc::resource_unavailable_try_again;
    Fault fault(noMemory ? "Out of memory" : failed->code().message(),
                "starting " + std::to_string(threads) + " render threads");
    if (noMemory) fault.hint = "fewer render threads need less memory: try --threads 1";
    throw fault;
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
      std::vector<FarFloorPixel>& rowFar = far_[size_t(k)].pixels;
      rowFar.clear();
      renderer_->RenderRow(first_ + k, *frame_, rowFar);
    }
  } catch (...) {
    faults_[size_t(index)] = std::current_exception();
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

void RowWorkers::Render(const FrameRenderer& renderer, Frame& frame, int first, int count,
                        std::vector<FarFloorPixel>& far) {
  renderer_ = &renderer;
  frame_ = &frame;
  first_ = first;
  count_ = count;
  renderer.OrderRows(first, count, order_);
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
  for (int k = 0; k < count; ++k) {
    const std::vector<FarFloorPixel>& rowFar = far_[size_t(k)].pixels;
    far.insert(far.end(), rowFar.begin(), rowFar.end());
  }
}

}  // namespace orbeline
