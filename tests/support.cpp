/*
 * Helpers that run programs and read back what they leave. A temporary folder holds a run's input
 * files and its captured output, and goes when its object does. Start forks a child whose stdout
 * and stderr go to files there, so ReadFile can poll them while it runs, and Wait collects its
 * status. ReadPng decodes a picture in memory into 8-bit RGB, with palette indices where the file
 * has them.
 */
#include "support.h"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace orbeline::test {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orbeline-test-XXXXXX").string();
  path = mkdtemp(pattern.data());
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // A test may have taken away its own rights to the folder; without them the removal could not
  // empty it. Errors go to a code, since a destructor must not throw.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path, ignored);
}

// The first folder is resolved on disk and must exist; the second is tidied as text only, so
// /a/bin/../data becomes /a/data.
std::string MapFoldersTried(const std::string& folder) {
  const std::filesystem::path program(ORBELINE_BINARY);
  return std::filesystem::canonical(folder).string() + ", " +
         (program.parent_path() / DATA_FROM_PROGRAM).lexically_normal().string();
}

void CopyFile(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  // The copy takes over its source's mode, so a read-only source would leave a file that tests
  // cannot change.
  std::filesystem::permissions(to, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A file that cannot be opened reads as empty, which lets callers poll for one not yet written.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

Child Start(const std::vector<std::string>& argv, const std::string& folder,
            const std::vector<std::string>& env, const std::string& stdinPath) {
  // With the process id, this keeps apart the output files of several children in one folder.
  static int serial = 0;
  Child child;
  const std::string base = folder + "/.child-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  child.out = base + ".out";
  child.err = base + ".err";
  child.pid = fork();
  if (child.pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    for (const std::string& e : env) {
      const size_t eq = e.find('=');
      // An entry without = removes the variable; otherwise the first = splits it, so A=b=c sets A
      // to b=c.
      if (eq == std::string::npos) unsetenv(e.c_str());
      else setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    int in = open(stdinPath.c_str(), O_RDONLY);
    int out = open(child.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(child.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only when execv fails; _exit keeps the child from flushing stdio buffers copied from
    // the parent.
    _exit(127);
  }
  return child;
}

int RunToEnd(const std::vector<std::string>& argv, const std::string& folder,
        const std::vector<std::string>& env) {
  return Start(argv, folder, env).Wait(60);
}

// Polls every 10 ms. A death by signal gives 128 plus its number, so SIGTERM (15) gives 143; at
// the deadline the child is killed, reaped and reported as -1.
int Child::Wait(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const int done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

bool Child::Running() {
  int status;
  // 0 means not yet ended; a child that has ended is reaped here and its status dropped.
  return waitpid(pid, &status, WNOHANG) == 0;
}

Image ReadPng(const std::string& path) {
  Image image;
  struct Source {
    std::string bytes;
    size_t at = 0;
  } source{ReadFile(path)};
  if (source.bytes.size() < 8) return image;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Image{};
  }
  png_set_read_fn(png, &source, [](png_structp p, png_bytep out, size_t count) {
    Source& s = *static_cast<Source*>(png_get_io_ptr(p));
    // png_error jumps back to the setjmp above, so a truncated file yields an empty Image.
    if (s.bytes.size() - s.at < count) png_error(p, "truncated");
    std::memcpy(out, s.bytes.data() + s.at, count);
    s.at += count;
  });
  png_read_info(png, info);
  const int width = int(png_get_image_width(png, info)), height = int(png_get_image_height(png, info));
  const int type = png_get_color_type(png, info);
  png_colorp palette = nullptr;
  int paletteSize = 0;
  if (type == PNG_COLOR_TYPE_PALETTE) png_get_PLTE(png, info, &palette, &paletteSize);
  png_set_strip_16(png);
  // Spreads 1, 2 and 4-bit pixels to a byte each, so a palette row holds one index per byte.
  png_set_packing(png);
  if (type != PNG_COLOR_TYPE_PALETTE) {
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
  }
  // Must follow the transformations, as the row size read next depends on them.
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<uint8_t> rows(rowBytes * size_t(height));
  std::vector<png_bytep> pointers(static_cast<size_t>(height));
  for (size_t y = 0; y < pointers.size(); ++y) pointers[y] = rows.data() + y * rowBytes;
  png_read_image(png, pointers.data());
  image.width = width;
  image.height = height;
  if (type == PNG_COLOR_TYPE_PALETTE) {
    image.indices = rows;
    for (uint8_t i : rows) {
      // An index beyond the palette counts as black.
      const png_color c = i < paletteSize ? palette[i] : png_color{0, 0, 0};
      image.rgb.insert(image.rgb.end(), {c.red, c.green, c.blue});
    }
  } else {
    image.rgb = rows;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

}  // namespace orbeline::test
