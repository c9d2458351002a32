#include "platform/i_png.h"

#include <png.h>

#include <cstdio>
#include <utility>

#include "base/fault.h"
#include "platform/i_whole_file.h"

namespace orbeline {

void WritePng(const std::string& path, const Frame& frame, const Palette& palette) {
  WriteWholeFile(path, [&](std::FILE* file) {
    // libpng's own handlers print to stderr; the failure is reported once, by the caller.
    png_structp png = png_create_write_struct(
        PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
        [](png_structp, png_const_charp) {});
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, Frame::width, Frame::height, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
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
  });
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
  WriteWholeFile(path, [&](std::FILE* file) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
  });
}

}  // namespace orbeline
