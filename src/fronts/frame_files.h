// The files of a headless run's pictures, encoded and written on threads of
// their own while the next pictures render.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "palette/ramp_palette.h"
#include "platform/i_png.h"
#include "screen/frame.h"

namespace orbeline {

// One picture's files: its PNG and the text that goes beside it.
struct PictureFiles {
  std::string pngPath;
  Frame frame;
  Palette palette;
  std::string textPath;
  std::string text;
};

// Each picture's PNG is encoded on one of the encoding threads, and one
// writer writes the pictures' files in the order they were added, each
// whole or not at all. The first file that cannot be written stops the
// writing: no later file is begun, and its fault is thrown from the next
// Add or from Finish, as it came.
class FrameFiles {
 public:
  // A machine that refuses the threads writes on the caller's thread.
  explicit FrameFiles(int encoders);
  // Abandons the pictures not yet written.
  ~FrameFiles();
  FrameFiles(const FrameFiles&) = delete;
  FrameFiles& operator=(const FrameFiles&) = delete;

  // Copies the picture's files in; waits while several pictures are ahead
  // of it. Throws the fault of a failed write.
  void Add(const PictureFiles& files);
  // Waits until every picture added is written, or one failed: then
  // throws its fault.
  void Finish();

 private:
  // A place for one picture, used again and again: the pictures' buffers
  // are made once, since freeing them on one thread after another makes the
  // allocator hand pages back to the system, which stops every thread.
  struct Job {
    PictureFiles files;
    std::vector<uint8_t> png;
    std::exception_ptr fault;  // of the encoding
    bool encoded = false;
  };

  void Encode(PngEncoder& encoder);
  void Write();
  static void EncodeJob(Job& job, PngEncoder& encoder);
  static void WriteJob(const Job& job);
  void Stop();
  Job& Slot(uint64_t n) { return jobs_[n % jobs_.size()]; }

  std::mutex mutex_;
  // Each with its own waiters, so a picture wakes only the thread it concerns.
  std::condition_variable toEncode_;  // for the encoders: a job added, or stopping
  std::condition_variable toWrite_;   // for the writer: a job encoded, or stopping
  std::condition_variable room_;      // for the caller: a job written, or the writing stopped
  std::vector<Job> jobs_;         // picture n in jobs_[n % size]
  // Pictures added, taken by an encoder, and written, in order.
  uint64_t added_ = 0, taken_ = 0, written_ = 0;
  size_t sleeping_ = 0;           // encoders waiting for a picture
  std::exception_ptr fault_;      // the first failed write
  bool stopping_ = false;
  std::vector<std::unique_ptr<PngEncoder>> encoders_;  // one a thread, or the caller's
  std::vector<std::thread> threads_;
};

}  // namespace orbeline
