#include "platform/i_whole_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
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

// The temporary files of the writes in progress, for the end-signal handler
// to remove: fixed slots, since the handler may allocate nothing and take no
// lock. A slot is free (0), being filled (1), or holds a file to remove (2).
// More writes at once than slots go unprotected, as they went before.
struct TemporarySlot {
  std::atomic<int> state{0};
  char path[PATH_MAX];
};
TemporarySlot temporaries[64];
static_assert(std::atomic<int>::is_always_lock_free);
// Set by the handler before it looks at the slots. A write on another
// thread that holds a slot only after that would leave its file behind, so
// it makes none and waits for the end instead.
std::atomic<bool> ending{false};
static_assert(std::atomic<bool>::is_always_lock_free);

int HoldTemporary(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < int(std::size(temporaries)); ++i) {
    int free = 0;
    if (temporaries[i].state.compare_exchange_strong(free, 1)) {
      std::memcpy(temporaries[i].path, path.c_str(), path.size() + 1);
      return i;
    }
  }
  return -1;
}

void ArmTemporary(int slot) {
  if (slot >= 0) temporaries[slot].state.store(2);
}

void ReleaseTemporary(int slot) {
  if (slot >= 0) temporaries[slot].state.store(0);
}

// Only async-signal-safe calls: unlink, sigaction, raise. A slot being
// filled belongs to a thread that holds these signals back while it creates
// its file, a matter of one system call: the handler, in another thread,
// waits for it to settle.
void RemoveTemporariesAndEnd(int signal) {
  ending.store(true);
  for (TemporarySlot& slot : temporaries) {
    int state;
    while ((state = slot.state.load()) == 1) {}
    if (state == 2) unlink(slot.path);
  }
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);  // blocked in this handler: delivered, and fatal, as it returns
}

// The end signals held back while a temporary file is created or renamed,
// so that the handler never sees one half made.
struct EndSignalsHeld {
  EndSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, s);
    pthread_sigmask(SIG_BLOCK, &held, &before);
  }
  ~EndSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
  sigset_t before;
};

// The hidden name beside the target: ".NAME.tmp-PID-N" in its folder.
std::string TemporaryName(const std::string& target, int attempt) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return folder + "." + name + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
}

void WriteStream(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  const std::string where = path == "-" ? "writing standard output" : "writing " + path + " (standard output)";
  const int fd = dup(STDOUT_FILENO);
  std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "wb");
  if (!file) {
    const int error = errno;
    if (fd >= 0) close(fd);
    throw Fault(std::strerror(error), where);
  }
  bool ok = write(file);
  int error = errno;
  if (std::fflush(file) != 0 || !ok) ok = false, error = errno;
  if (std::fclose(file) != 0 && ok) ok = false, error = errno;
  if (!ok) throw Fault(error ? std::strerror(error) : "write failed", where);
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

bool NamesStandardOutput(const std::string& path) {
  if (path == "-") return true;
  struct stat named, out;
  return stat(path.c_str(), &named) == 0 && fstat(STDOUT_FILENO, &out) == 0 && !S_ISREG(out.st_mode) &&
         named.st_dev == out.st_dev && named.st_ino == out.st_ino;
}

void RemoveTemporaryFilesOnEndSignals() {
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction before;
    if (sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
    action.sa_handler = RemoveTemporariesAndEnd;
    sigfillset(&action.sa_mask);
    sigaction(s, &action, nullptr);
  }
}

void WriteWholeFile(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  if (NamesStandardOutput(path)) return WriteStream(path, write);
  const Target target = Resolve(path);
  std::string temporary;
  int fd = -1, slot = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = TemporaryName(target.path, attempt);
    const EndSignalsHeld held;
    slot = HoldTemporary(temporary);
    if (ending.load()) {  // the handler is removing the files on another thread
      ReleaseTemporary(slot);
      for (;;) pause();
    }
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ArmTemporary(slot);
      break;
    }
    const int error = errno;
    ReleaseTemporary(slot);
    if (error != EEXIST || attempt == 99) WriteFailed(path, error);
  }
  // Removes the temporary file or renames it into place, out of the
  // signal handler's way; returns the error, or 0.
  const auto settle = [&](bool keep) {
    const EndSignalsHeld held;
    const int error = keep && std::rename(temporary.c_str(), target.path.c_str()) != 0 ? errno : 0;
    if (!keep || error) unlink(temporary.c_str());
    ReleaseTemporary(slot);
    return error;
  };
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
    settle(false);
    WriteFailed(path, error);
  }
  bool ok = false;
  int error = 0;
  try {
    ok = write(file);
    error = errno;
  } catch (...) {
    std::fclose(file);
    settle(false);
    throw;
  }
  ok = std::fflush(file) == 0 && ok;
  if (!ok) error = errno;
  if (std::fclose(file) != 0 && ok) ok = false, error = errno;
  if (!ok) {
    settle(false);
    WriteFailed(path, error);
  }
  if ((error = settle(true)) != 0) WriteFailed(path, error);
}

void RefuseInputAsOutput(const std::string& input, const std::string& output) {
  struct stat in, out;
  if (stat(input.c_str(), &in) == 0 && stat(output.c_str(), &out) == 0 && in.st_dev == out.st_dev &&
      in.st_ino == out.st_ino) {
    throw Fault("is the input file " + input + " itself; left as it was", "writing " + output);
  }
}

}  // namespace orbeline
