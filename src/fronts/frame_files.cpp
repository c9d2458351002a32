#include "fronts/frame_files.h"

#include <utility>

#ifdef __linux__
#include <pthread.h>
#endif

#include "platform/i_png.h"

namespace orbeline {

FrameFiles::FrameFiles(int encoders) : limit_(2 * size_t(encoders) + 2) {
  try {
    threads_.emplace_back(&FrameFiles::Write, this);
    for (int i = 0; i < encoders; ++i) threads_.emplace_back(&FrameFiles::Encode, this);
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
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void FrameFiles::EncodeJob(Job& job) {
  try {
    job.png = EncodePng(job.files.frame, job.files.palette, job.files.pngPath);
  } catch (...) {
    job.fault = std::current_exception();
  }
}

void FrameFiles::WriteJob(const Job& job) {
  if (job.fault) std::rethrow_exception(job.fault);
  WriteFileBytes(job.files.pngPath, job.png);
  WriteTextFile(job.files.textPath, job.files.text);
}

void FrameFiles::Add(PictureFiles files) {
  if (threads_.empty()) {
    Job job{.files = std::move(files), .png = {}, .fault = nullptr};
    EncodeJob(job);
    WriteJob(job);
    return;
  }
  std::unique_lock lock(mutex_);
  room_.wait(lock, [&] { return fault_ || jobs_.size() < limit_; });
  if (fault_) std::rethrow_exception(fault_);
  jobs_.push_back(Job{.files = std::move(files), .png = {}, .fault = nullptr});
  lock.unlock();
  work_.notify_all();
}

void FrameFiles::Finish() {
  std::unique_lock lock(mutex_);
  room_.wait(lock, [&] { return fault_ || jobs_.empty(); });
  if (fault_) std::rethrow_exception(fault_);
}

// Takes the oldest picture nobody encodes yet. A job stays in its place in
// jobs_ until it is written, which waits for its encoding to end.
void FrameFiles::Encode() {
#ifdef __linux__
  pthread_setname_np(pthread_self(), "orbeline-png");
#endif
  for (;;) {
    std::unique_lock lock(mutex_);
    Job* job = nullptr;
    work_.wait(lock, [&] {
      if (stopping_ || fault_) return true;
      for (Job& waiting : jobs_) {
        if (!waiting.taken) {
          job = &waiting;
          return true;
        }
      }
      return false;
    });
    if (!job) return;
    job->taken = true;
    lock.unlock();
    EncodeJob(*job);
    lock.lock();
    job->encoded = true;
    lock.unlock();
    work_.notify_all();
  }
}

// Writes the pictures in order; after a failure, nothing more.
void FrameFiles::Write() {
#ifdef __linux__
  pthread_setname_np(pthread_self(), "orbeline-files");
#endif
  for (;;) {
    std::unique_lock lock(mutex_);
    work_.wait(lock, [&] { return stopping_ || (!jobs_.empty() && jobs_.front().encoded); });
    if (stopping_) return;
    const Job& job = jobs_.front();
    lock.unlock();
    std::exception_ptr fault;
    try {
      WriteJob(job);
    } catch (...) {
      fault = std::current_exception();
    }
    lock.lock();
    jobs_.pop_front();
    if (fault) fault_ = fault;
    lock.unlock();
    room_.notify_all();
    if (fault) {
      work_.notify_all();  // the encoders stop
      return;
    }
  }
}

}  // namespace orbeline
