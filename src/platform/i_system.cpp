#include "platform/system.h"

#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <pthread.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace orbeline {

bool PathExists(const std::string& path) {
  struct stat info;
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
  pthread_setname_np(pthread_self(), name);
#endif
}

}  // namespace orbeline
