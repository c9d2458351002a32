// Raw byte reading with 1-based positions; reads past the end give zeros.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace orbeline {

class ByteFile {
 public:
  // "File not found" when the file cannot be opened for reading.
  explicit ByteFile(const std::string& name);
  ~ByteFile();
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  int64_t Length() const { return length_; }
  // Reads count bytes at 1-based position; below 1 is "Bad record number".
  void ReadAt(int64_t position, uint8_t* bytes, size_t count);
  // Moves to a 1-based position; below 1 is "Bad record number".
  void Seek(int64_t position);
  // Reads count bytes at the current position.
  void Read(uint8_t* bytes, size_t count);
  uint8_t ReadByte();

 private:
  void Refill();

  std::string name_;
  std::FILE* file_ = nullptr;
  int64_t length_ = 0;
  int64_t position_ = 0;  // 0-based offset of the next byte
  uint8_t buffer_[4096];
  int64_t bufferStart_ = 0;
  size_t bufferSize_ = 0;
};

}  // namespace orbeline
