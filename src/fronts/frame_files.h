// The files of a headless run's pictures, encoded and written on threads of
// their own while the next pictures render.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "palette/ramp_palette.h"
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

  // Takes the picture's files; waits while several pictures are ahead of
  // it. Throws the fault of a failed write.
  void Add(PictureFiles files);
  // Waits until every picture added is written, or one failed: then
  // throws its fault.
  void Finish();

 private:
  struct Job {
    PictureFiles files;
    std::vector<uint8_t> png;
    std::exception_ptr fault;  // of the encoding
    bool taken = false, encoded = false;
  };

  void Encode();
  void Write();
  static void EncodeJob(Job& job);
  static void WriteJob(const Job& job);
  void Stop();

  std::mutex mutex_;
  std::condition_variable work_;  // a job to encode, one encoded, or stopping
  std::condition_variable room_;  // a job written, or the writing stopped
  std::deque<Job> jobs_;          // in order; the front is written next
  size_t limit_ = 0;              // jobs waiting at most
  std::exception_ptr fault_;      // the first failed write
  bool stopping_ = false, writing_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace orbeline
