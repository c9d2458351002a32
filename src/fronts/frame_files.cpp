#include "fronts/frame_files.h"

#include <functional>
#include <utility>

#ifdef __linux__
#include <pthread.h>
#endif


namespace orbeline {

// Waking a sleeping thread costs the waker tens of microseconds, as much as
// a quick picture takes, so the caller wakes an encoder only when none is at
// work and this many pictures wait, and an encoder that leaves a backlog
// behind it wakes the next: the caller mostly adds pictures without a wake.
// Room for a few backlogs keeps it from waiting on the writer.
constexpr uint64_t wakeBacklog = 2;

FrameFiles::FrameFiles(int encoders) : jobs_(4 * size_t(encoders) + 4 * wakeBacklog) {
  for (int i = 0; i < encoders; ++i) encoders_.push_back(std::make_unique<PngEncoder>());
  try {
    threads_.emplace_back(&FrameFiles::Write, this);
    for (auto& encoder : encoders_) threads_.emplace_back(&FrameFiles::Encode, this, std::ref(*encoder));
  } catch (const std::exception&) {
    Stop();  // the files are then written on the caller's thread
  }
}

FrameFiles::~FrameFiles() { Stop(); }

void FrameFiles::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  toEncode_.notify_all();
  toWrite_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void FrameFiles::EncodeJob(Job& job, PngEncoder& encoder) {
  job.fault = nullptr;
  try {
    encoder.Encode(job.files.frame, job.files.palette, job.files.pngPath, job.png);
  } catch (...) {
    job.fault = std::current_exception();
  }
}

void FrameFiles::WriteJob(const Job& job) {
  if (job.fault) std::rethrow_exception(job.fault);
  WriteFileBytes(job.files.pngPath, job.png);
  WriteTextFile(job.files.textPath, job.files.text);
}

void FrameFiles::Add(const PictureFiles& files) {
  if (threads_.empty()) {
    Job& job = jobs_.front();
    job.files = files;
    EncodeJob(job, *encoders_.front());
    WriteJob(job);
    return;
  }
  std::unique_lock lock(mutex_);
  room_.wait(lock, [&] { return fault_ || added_ - written_ < jobs_.size(); });
  if (fault_) std::rethrow_exception(fault_);
  Job& job = Slot(added_);
  lock.unlock();  // no other thread touches a free place
  job.files = files;
  job.encoded = false;
  lock.lock();
  ++added_;
  const bool wake = sleeping_ == encoders_.size() && added_ - taken_ >= wakeBacklog;
  lock.unlock();
  if (wake) toEncode_.notify_one();
}

void FrameFiles::Finish() {
  std::unique_lock lock(mutex_);
  if (taken_ < added_) toEncode_.notify_all();  // the last pictures
  room_.wait(lock, [&] { return fault_ || written_ == added_; });
  if (fault_) std::rethrow_exception(fault_);
}

// Takes the oldest picture nobody encodes yet.
void FrameFiles::Encode(PngEncoder& encoder) {
#ifdef __linux__
  pthread_setname_np(pthread_self(), "orbeline-png");
#endif
  for (;;) {
    std::unique_lock lock(mutex_);
    if (!stopping_ && !fault_ && taken_ == added_) {
      ++sleeping_;
      toEncode_.wait(lock, [&] { return stopping_ || fault_ || taken_ < added_; });
      --sleeping_;
    }
    if (stopping_ || fault_) return;
    Job& job = Slot(taken_++);
    const bool more = sleeping_ > 0 && added_ - taken_ >= wakeBacklog;
    lock.unlock();
    if (more) toEncode_.notify_one();  // a backlog: another encoder helps
    EncodeJob(job, encoder);
    lock.lock();
    job.encoded = true;
    lock.unlock();
    toWrite_.notify_one();
  }
}

// Writes the pictures in order; after a failure, nothing more.
void FrameFiles::Write() {
#ifdef __linux__
  pthread_setname_np(pthread_self(), "orbeline-files");
#endif
  for (;;) {
    std::unique_lock lock(mutex_);
    toWrite_.wait(lock, [&] { return stopping_ || (written_ < added_ && Slot(written_).encoded); });
    if (stopping_) return;
    const Job& job = Slot(written_);
    lock.unlock();
    std::exception_ptr fault;
    try {
      WriteJob(job);
    } catch (...) {
      fault = std::current_exception();
    }
    lock.lock();
    ++written_;
    if (fault) fault_ = fault;
    lock.unlock();
    room_.notify_one();
    if (fault) {
      toEncode_.notify_all();  // the encoders stop
      return;
    }
  }
}

}  // namespace orbeline
