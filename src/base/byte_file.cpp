/*
 * Serves the bytes of a regular file through one 4096-byte window. Seeking only moves position_;
 * the next ReadByte checks whether that offset lies in the window and, if not, has Refill load a
 * new one starting there. Counted reads go byte by byte through the same check.
 */
#include "base/byte_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/fault.h"

namespace orbeline {

ByteFile::ByteFile(const std::string& name) : name_(name) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(name, error);
  if (error) {
    throw Fault(error == std::errc::permission_denied ? "Permission denied" : "File not found", "opening " + name);
  }
  if (!std::filesystem::is_regular_file(status)) throw Fault("Not a regular file", "opening " + name);
  file_ = std::fopen(name.c_str(), "rb");
  if (!file_) {
    throw Fault(errno == EACCES ? "Permission denied" : "File not found", "opening " + name);
  }
  if (std::fseek(file_, 0, SEEK_END) != 0 || (length_ = std::ftell(file_)) < 0) {
    // The destructor does not run when a constructor throws, so the handle is closed here.
    std::fclose(file_);
    throw Fault("Device I/O error", "reading " + name);
  }
}

ByteFile::~ByteFile() {
  if (file_) std::fclose(file_);
}

void ByteFile::Refill() {
  bufferStart_ = position_;
  // Emptied first, so that past the end or after a throw no old bytes pass for those at position_.
  bufferSize_ = 0;
  if (position_ >= length_) return;
  if (std::fseek(file_, long(position_), SEEK_SET) != 0) throw Fault("Device I/O error", "reading " + name_);
  bufferSize_ = std::fread(buffer_, 1, sizeof buffer_, file_);
  if (bufferSize_ == 0 && std::ferror(file_)) throw Fault("Device I/O error", "reading " + name_);
}

uint8_t ByteFile::ReadByte() {
  if (position_ < bufferStart_ || position_ >= bufferStart_ + int64_t(bufferSize_)) Refill();
  // Stays 0 where Refill found nothing, while position_ still advances.
  uint8_t b = 0;
  if (position_ < bufferStart_ + int64_t(bufferSize_)) b = buffer_[position_ - bufferStart_];
  ++position_;
  return b;
}

void ByteFile::Read(uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) bytes[i] = ReadByte();
}

void ByteFile::Seek(int64_t position) {
  if (position < 1) throw Fault("Bad record number", "reading " + name_);
  // Position 4097 becomes offset 4096, just outside a window loaded at 0.
  position_ = position - 1;
}

void ByteFile::ReadAt(int64_t position, uint8_t* bytes, size_t count) {
  Seek(position);
  Read(bytes, count);
}

}  // namespace orbeline
