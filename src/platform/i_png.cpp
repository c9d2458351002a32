#include "platform/i_png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "base/fault.h"
#include "platform/i_whole_file.h"

namespace orbeline {

namespace {

// Deflate settings, chosen on the demo's own pictures (see EncodePng).
constexpr int pngLevel = 2;
constexpr int pngFilter = PNG_FILTER_SUB;

struct Output {
  std::vector<uint8_t>& bytes;
  bool outOfMemory = false;
};

// libpng's longjmp must not cross a C++ handler, so a failed allocation is
// noted here and reported by png_error outside it.
void Append(png_structp png, png_bytep data, png_size_t length) {
  Output& out = *static_cast<Output*>(png_get_io_ptr(png));
  try {
    out.bytes.insert(out.bytes.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    out.outOfMemory = true;
  }
  if (out.outOfMemory) png_error(png, "out of memory");
}

bool Encode(const Frame& frame, const Palette& palette, Output& out) {
  // libpng's own handlers print to stderr; the failure is reported once, by
  // the caller. libpng and zlib say "memory" in every failure to allocate
  // ("Out of memory", "zlib failed to initialize compressor -- insufficient
  // memory"), which is then out of memory, as it is.
  png_structp png = png_create_write_struct(
      PNG_LIBPNG_VER_STRING, &out,
      [](png_structp p, png_const_charp message) {
        if (std::strstr(message, "memory")) static_cast<Output*>(png_get_error_ptr(p))->outOfMemory = true;
        png_longjmp(p, 1);
      },
      [](png_structp, png_const_charp) {});
  if (!png) {
    out.outOfMemory = true;  // its only failure, but for a version mismatch
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, Append, nullptr);
  png_set_compression_level(png, pngLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, pngFilter);
  png_set_IHDR(png, info, Frame::width, Frame::height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const EightBitPalette eightBit = EightBitColours(palette);
  png_color colours[256];
  for (size_t i = 0; i < eightBit.size(); ++i) {
    colours[i] = {eightBit[i].red, eightBit[i].green, eightBit[i].blue};
  }
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  for (int y = 0; y < Frame::height; ++y) {
    png_write_row(png, const_cast<png_bytep>(frame.pixels[y]));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const Frame& frame, const Palette& palette, const std::string& path) {
  std::vector<uint8_t> bytes;
  bytes.reserve(32 << 10);  // a picture's file is 10 to 25 KiB
  Output out{bytes};
  if (!Encode(frame, palette, out)) {
    if (out.outOfMemory) throw std::bad_alloc();
    throw Fault("PNG encoding failed", "writing " + path);
  }
  return bytes;
}

void WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes) {
  WriteWholeFile(path, [&](std::FILE* file) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  });
}

void WritePng(const std::string& path, const Frame& frame, const Palette& palette) {
  WriteFileBytes(path, EncodePng(frame, palette, path));
}

bool DecodePng(const unsigned char* bytes, size_t size, int& width, int& height, std::vector<uint32_t>& pixels) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes, size)) return false;
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  image.format = PNG_FORMAT_ARGB;  // 0xAARRGGBB words
#else
  image.format = PNG_FORMAT_BGRA;
#endif
  std::vector<uint32_t> read(size_t(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, read.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  width = int(image.width);
  height = int(image.height);
  pixels = std::move(read);
  return true;
}

void WriteTextFile(const std::string& path, const std::string& text) {
  WriteFileBytes(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace orbeline
