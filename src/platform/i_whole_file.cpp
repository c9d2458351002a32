#include "platform/i_whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/fault.h"

namespace orbeline {

namespace {

[[noreturn]] void WriteFailed(const std::string& path, int error) {
  throw Fault(error ? std::strerror(error) : "write failed", "writing " + path);
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

std::string ReadLink(const std::string& path, const std::string& shown) {
  std::vector<char> text(256);
  for (;;) {
    const ssize_t length = readlink(path.c_str(), text.data(), text.size());
    if (length < 0) WriteFailed(shown, errno);
    if (size_t(length) < text.size()) return std::string(text.data(), size_t(length));
    text.resize(text.size() * 2);
  }
}

// The file a write to path replaces, and what is there now.
struct Target {
  std::string path;
  bool exists = false;
  struct stat info = {};
};

// Follows symbolic links from path, a relative link target counting from the
// link's own folder, to a regular file or a name that is free; refuses
// anything else.
Target Resolve(const std::string& path) {
  constexpr int maxLinks = 40;  // as the kernel allows
  Target target{path};
  for (int links = 0;; ++links) {
    if (lstat(target.path.c_str(), &target.info) != 0) {
      if (errno != ENOENT) WriteFailed(path, errno);
      if (links > 0) {
        throw Fault("is a dangling symbolic link (" + target.path + " does not exist); left as it was",
                    "writing " + path);
      }
      return target;
    }
    if (!S_ISLNK(target.info.st_mode)) break;
    if (links == maxLinks) WriteFailed(path, ELOOP);
    const std::string next = ReadLink(target.path, path);
    const size_t slash = target.path.rfind('/');
    target.path = next.starts_with('/') || slash == std::string::npos
                      ? next
                      : target.path.substr(0, slash + 1) + next;
  }
  if (!S_ISREG(target.info.st_mode)) {
    const std::string kind = KindOf(target.info.st_mode);
    const std::string what =
        target.path == path ? "is " + kind : "is a symbolic link to " + target.path + ", " + kind;
    throw Fault(what + ", not a regular file; left as it was", "writing " + path);
  }
  target.exists = true;
  return target;
}

}  // namespace

void WriteWholeFile(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  const Target target = Resolve(path);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = target.path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 99)) WriteFailed(path, errno);
  }
  if (target.exists) {
    // The owner first: changing it may clear mode bits. Either may be refused
    // (another user's file, a file system without owners); the file is still written.
    if (fchown(fd, target.info.st_uid, target.info.st_gid) != 0) {}
    if (fchmod(fd, target.info.st_mode & 0777) != 0) {}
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
  if (ok && std::rename(temporary.c_str(), target.path.c_str()) != 0) ok = false, error = errno;
  if (!ok) {
    unlink(temporary.c_str());
    WriteFailed(path, error);
  }
}

void RefuseInputAsOutput(const std::string& input, const std::string& output) {
  struct stat in, out;
  if (stat(input.c_str(), &in) == 0 && stat(output.c_str(), &out) == 0 && in.st_dev == out.st_dev &&
      in.st_ino == out.st_ino) {
    throw Fault("is the input file " + input + " itself; left as it was", "writing " + output);
  }
}

}  // namespace orbeline
