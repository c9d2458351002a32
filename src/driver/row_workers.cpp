#include "driver/row_workers.h"

#include <chrono>
#include <string>
#include <system_error>

#include "base/fault.h"
#include "platform/system.h"

namespace orbeline {

namespace {

// The fields of RowWorkers::claim_.
uint64_t Claim(unsigned generation, int count, int next) {
  return uint64_t(generation) << 32 | uint64_t(count) << 16 | uint64_t(next);
}
int ClaimCount(uint64_t claim) { return int(claim >> 16 & 0xFFFF); }
int ClaimNext(uint64_t claim) { return int(claim & 0xFFFF); }

// How long a thread that has run out of work watches for more before it
// sleeps. Waking a sleeping thread costs a core some tens of microseconds,
// as much as a quick picture takes on many cores, while the next batch of
// a run of pictures comes within a few; after a picture shown on screen
// the threads sleep, and on a busy machine a watching thread only uses
// time the picture does not wait for.
constexpr auto lingerTime = std::chrono::microseconds(200);

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Watches value for up to lingerTime; true when it changed from seen.
template <class T>
bool Linger(const std::atomic<T>& value, T seen) {
  const auto until = std::chrono::steady_clock::now() + lingerTime;
  for (int n = 0;; ++n) {
    if (value.load(std::memory_order_acquire) != seen) return true;
    Relax();
    if (n % 64 == 63 && std::chrono::steady_clock::now() >= until) return false;
  }
}

}  // namespace

// A thread that cannot be started (no memory for its stack, or a limit on
// threads) is an error, reported after the ones started have ended.
RowWorkers::RowWorkers(int threads) : far_(imageRows) {
  try {
    threads_.reserve(size_t(threads));
    for (int i = 1; i < threads; ++i) threads_.emplace_back(&RowWorkers::Work, this);
  } catch (const std::exception& e) {
    stopping_ = true;
    generation_.fetch_add(1, std::memory_order_release);
    WakeAll(generation_);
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
  generation_.fetch_add(1, std::memory_order_release);
  WakeAll(generation_);
  for (std::thread& t : threads_) t.join();
}

// The thread that does the batch's last row wakes the caller of Render.
void RowWorkers::RowsDone(int rows, int count) {
  if (done_.fetch_add(rows, std::memory_order_acq_rel) + rows == count) WakeOne(done_);
}

// After a fault the rows not yet taken are taken all at once and counted
// done, so that the batch ends as soon as the rows under way are.
int RowWorkers::Abandon() {
  uint64_t claim = claim_.load(std::memory_order_acquire);
  while (ClaimNext(claim) < ClaimCount(claim) &&
         !claim_.compare_exchange_weak(claim, Claim(unsigned(claim >> 32), ClaimCount(claim), ClaimCount(claim)),
                                       std::memory_order_acq_rel, std::memory_order_acquire)) {
  }
  return ClaimCount(claim) - ClaimNext(claim);
}

// Rows are taken one at a time, so a thread that meets cheap rows takes
// more of them. A batch's fields are read only once one of its rows is
// taken, which the batch cannot outlast.
void RowWorkers::TakeRows() {
  uint64_t claim = claim_.load(std::memory_order_acquire);
  while (ClaimNext(claim) < ClaimCount(claim)) {
    if (!claim_.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
      continue;
    }
    const int count = ClaimCount(claim), k = order_[ClaimNext(claim)];
    int rows = 1;
    try {
      std::vector<FarFloorPixel>& rowFar = far_[size_t(k)].pixels;
      rowFar.clear();
      NoEvents none;
      renderer_->RenderRow(first_ + k, *frame_, rowFar, none);
    } catch (...) {
      if (!faulted_.exchange(true, std::memory_order_acq_rel)) fault_ = std::current_exception();
      rows += Abandon();
    }
    RowsDone(rows, count);
    claim = claim_.load(std::memory_order_acquire);
  }
}

// Helpers sleep until a batch starts; one that wakes after the batch's
// rows are all taken finds nothing to do and sleeps again.
void RowWorkers::Work() {
  NameThisThread("orbeline-rows");
  for (unsigned seen = 0;;) {
    if (!Linger(generation_, seen)) WaitWhile(generation_, seen);
    seen = generation_.load(std::memory_order_acquire);
    if (stopping_) return;
    TakeRows();
  }
}

void RowWorkers::Render(const FrameRenderer& renderer, Frame& frame, int first, int count,
                        std::vector<FarFloorPixel>& far) {
  renderer_ = &renderer;
  frame_ = &frame;
  first_ = first;
  renderer.OrderRows(first, count, order_);
  faulted_.store(false, std::memory_order_relaxed);
  fault_ = nullptr;
  done_.store(0, std::memory_order_relaxed);
  const unsigned generation = generation_.load(std::memory_order_relaxed) + 1;
  claim_.store(Claim(generation, count, 0), std::memory_order_release);
  generation_.store(generation, std::memory_order_release);
  WakeAll(generation_);
  TakeRows();
  for (int done; (done = done_.load(std::memory_order_acquire)) < count;) {
    if (!Linger(done_, done)) WaitWhile(done_, done);
  }
  if (faulted_.load(std::memory_order_acquire)) std::rethrow_exception(fault_);
  for (int k = 0; k < count; ++k) {
    const std::vector<FarFloorPixel>& rowFar = far_[size_t(k)].pixels;
    far.insert(far.end(), rowFar.begin(), rowFar.end());
  }
}

}  // namespace orbeline
