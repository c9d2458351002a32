#include "png_texture.h"

#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "base/fault.h"

namespace orbeline {

namespace {

constexpr int64_t maxPixels = 64 << 20;
constexpr size_t maxFileBytes = size_t(1) << 30;  // far beyond any PNG of maxPixels worth keeping

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) throw Rejected(path, std::strerror(errno));
  if (S_ISDIR(info.st_mode)) throw Rejected(path, "is a folder, not a PNG file");
  if (!S_ISREG(info.st_mode)) throw Rejected(path, "is not a regular file");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw Rejected(path, std::strerror(errno));
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes.size() <= maxFileBytes) {
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  if (bytes.size() > maxFileBytes) {
    std::fclose(file);
    throw Rejected(path, "larger than 1 GiB, not a texture picture");
  }
  const bool failed = std::ferror(file);
  const int error = errno;
  std::fclose(file);
  if (failed) throw Rejected(path, std::string("cannot read: ") + std::strerror(error));
  return bytes;
}

double ToLinear(double encoded) {
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

double ToEncoded(double linear) {
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// The part of source pixel s inside target texel t along one axis, in units
// of 1/128 source pixel: pixel s spans [128 s, 128 s + 128), texel t spans
// [n t, n t + n) for a source n pixels long.
int64_t Overlap(int64_t s, int64_t t, int64_t n) {
  return std::max<int64_t>(0, std::min((s + 1) * mapSize, (t + 1) * n) - std::max(s * mapSize, t * n));
}

// libpng allocates a chunk's declared length before it reads the chunk, and
// the interface used here only warns when that length is beyond its limit
// on chunk sizes. The whole file is at hand, so each chunk up to IEND is
// checked against what remains of it first: no chunk can need more memory
// than the file has bytes. A file too short for a chunk header is left to
// libpng to report.
void RefuseChunksPastTheEnd(const std::string& path, const std::vector<uint8_t>& bytes) {
  for (size_t at = 8; bytes.size() - at >= 8;) {
    const uint64_t length = uint64_t(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
    std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    if (!std::all_of(type.begin(), type.end(), [](char c) { return std::isalpha(uint8_t(c)); })) break;
    const uint64_t remaining = bytes.size() - at - 8;  // its data and check sum
    if (length + 4 > remaining) {
      throw Rejected(path, "damaged PNG image (its " + type + " chunk declares " + std::to_string(length) +
                               " bytes, and only " + std::to_string(remaining < 4 ? 0 : remaining - 4) +
                               " remain in the file)");
    }
    if (type == "IEND") break;
    at += size_t(length) + 12;
  }
}

// The source pixels that touch texel t: first and last.
int64_t FirstSource(int64_t t, int64_t n) { return t * n / mapSize; }
int64_t LastSource(int64_t t, int64_t n) { return ((t + 1) * n - 1) / mapSize; }

}  // namespace

RgbImage ReadPng(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadWholeFile(path);
  if (bytes.empty()) throw Rejected(path, "empty file, not a PNG image");
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) throw Rejected(path, "not a PNG image");
  RefuseChunksPastTheEnd(path, bytes);

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    throw Rejected(path, std::string("damaged PNG image (") + image.message + ")");
  }
  if (int64_t(image.width) * image.height > maxPixels) {
    png_image_free(&image);
    throw Rejected(path, "image of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                             " pixels is larger than 64 megapixels");
  }
  image.format = PNG_FORMAT_RGB;
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  RgbImage out{int(image.width), int(image.height), std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
  const png_color black{0, 0, 0};
  if (!png_image_finish_read(&image, &black, out.rgb.data(), 0, nullptr)) {
    throw Rejected(path, std::string("damaged PNG image (") + image.message + ")");
  }
  return out;
}

TextureMap LuminanceMap(const RgbImage& image) {
  const int64_t w = image.width, h = image.height;
  if (w <= 0 || h <= 0 || int64_t(image.rgb.size()) < w * h * 3) {
    throw std::invalid_argument("LuminanceMap needs a non-empty image");
  }
  std::array<double, 256> linear;
  for (int v = 0; v < 256; ++v) linear[v] = ToLinear(v / 255.0);

  // Each source row is averaged across into 128 columns, then added into the
  // texel rows it overlaps.
  std::vector<double> rowLuminance(w), across(mapSize), sums(mapSize * mapSize, 0.0);
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* p = &image.rgb[y * w * 3];
    for (int64_t x = 0; x < w; ++x, p += 3) {
      rowLuminance[x] = 0.2126 * linear[p[0]] + 0.7152 * linear[p[1]] + 0.0722 * linear[p[2]];
    }
    for (int t = 0; t < mapSize; ++t) {
      double sum = 0;
      for (int64_t x = FirstSource(t, w); x <= LastSource(t, w); ++x) sum += double(Overlap(x, t, w)) * rowLuminance[x];
      across[t] = sum;
    }
    for (int64_t row = y * mapSize / h; row < mapSize && row * h < (y + 1) * mapSize; ++row) {
      const double weight = double(Overlap(y, row, h));
      for (int t = 0; t < mapSize; ++t) sums[row * mapSize + t] += weight * across[t];
    }
  }
  // The weights of a texel add up to w x h.
  TextureMap map;
  for (int i = 0; i < mapSize * mapSize; ++i) {
    const double encoded = ToEncoded(sums[i] / double(w * h));
    map[i] = uint8_t(std::lround(std::clamp(encoded * 255, 0.0, 255.0)));
  }
  return map;
}

}  // namespace orbeline
