/*
 * Answers questions about files, folders and the environment, and lets threads sleep on an atomic
 * until it changes. The waits and wakes use Emscripten's futex calls in its threaded builds and
 * std::atomic's own elsewhere.
 */
#include "platform/system.h"

#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <pthread.h>
#endif
#ifdef __EMSCRIPTEN_PTHREADS__
#include <emscripten/threading.h>

#include <cmath>
#endif

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace orbeline {

bool PathExists(const std::string& path) {
  struct stat info;
  // Only a missing entry or a non-folder in the path counts as absent; a failure such as EACCES
  // reports the path as existing.
  return stat(path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

std::string CurrentFolderName() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return error ? "." : here.string();
}

std::string ProgramFolder() {
  char buffer[4096];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink adds no terminating zero and cuts long paths silently, so a completely filled buffer
  // is treated as a failure.
  if (length <= 0 || size_t(length) >= sizeof buffer) return {};
  return std::filesystem::path(std::string(buffer, size_t(length))).parent_path().string();
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string MissingMapHint([[maybe_unused]] const std::string& mapName) {
#ifndef __EMSCRIPTEN__
  std::error_code error;
  if (std::filesystem::is_regular_file(std::filesystem::path("assets") / mapName, error)) {
    return "the texture maps are in assets/: run orbeline there (cd assets), or use 'make run'";
  }
#endif
  return {};
}

void NameThisThread([[maybe_unused]] const char* name) {
#ifdef __linux__
  // Linux takes at most 15 characters here; a longer name is refused and the thread keeps its old
  // one.
  pthread_setname_np(pthread_self(), name);
#endif
}

#ifdef __EMSCRIPTEN_PTHREADS__
namespace {

static_assert(sizeof(std::atomic<unsigned>) == 4 && sizeof(std::atomic<int>) == 4,
              "a futex is a 32-bit word");

template <class T>
void FutexWait(const std::atomic<T>& value, T seen) {
  if (value.load(std::memory_order_acquire) != seen) return;
  // The futex compares the value with seen again as it goes to sleep, so a change and wake just
  // after the load above are not lost.
  emscripten_futex_wait(const_cast<std::atomic<T>*>(&value), uint32_t(seen), INFINITY);
}

}  // namespace

void WaitWhile(const std::atomic<unsigned>& value, unsigned seen) { FutexWait(value, seen); }
void WaitWhile(const std::atomic<int>& value, int seen) { FutexWait(value, seen); }
void WakeAll(std::atomic<unsigned>& value) { emscripten_futex_wake(&value, INT32_MAX); }
void WakeOne(std::atomic<int>& value) { emscripten_futex_wake(&value, 1); }
#else
void WaitWhile(const std::atomic<unsigned>& value, unsigned seen) { value.wait(seen, std::memory_order_acquire); }
void WaitWhile(const std::atomic<int>& value, int seen) { value.wait(seen, std::memory_order_acquire); }
// The caller must store the new value before waking: a waiter that still finds the old one goes
// back to sleep.
void WakeAll(std::atomic<unsigned>& value) { value.notify_all(); }
void WakeOne(std::atomic<int>& value) { value.notify_one(); }
#endif

}  // namespace orbeline
