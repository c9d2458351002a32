#include "platform/i_whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/fault.h"

namespace orbeline {

namespace {
[[noreturn]] void WriteFailed(const std::string& path, int error) {
  throw Fault(error ? std::strerror(error) : "write failed", "writing " + path);
}
}  // namespace

void WriteWholeFile(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 99)) WriteFailed(path, errno);
  }
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    const int error = errno;
    close(fd);
    unlink(temporary.c_str());
    WriteFailed(path, error);
  }
  bool ok = write(file);
  int error = errno;
  ok = std::fflush(file) == 0 && ok;
  if (!ok) error = errno;
  if (std::fclose(file) != 0 && ok) ok = false, error = errno;
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) ok = false, error = errno;
  if (!ok) {
    unlink(temporary.c_str());
    WriteFailed(path, error);
  }
}

}  // namespace orbeline
