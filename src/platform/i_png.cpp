/*
 * Builds indexed PNG files chunk by chunk around zlib's deflate, and reads PNG images through
 * libpng's simplified API. Encode filters the frame into rows_, then appends the signature and
 * chunks to the caller's vector. WritePng passes that vector to WriteFileBytes, which
 * WriteTextFile uses too. The deflate stream is set up once per encoder and reset for each
 * picture.
 */
#include "platform/i_png.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <iterator>
#include <new>
#include <utility>

#include "base/fault.h"
#include "platform/i_whole_file.h"

namespace orbeline {

namespace {

// Deflate settings, chosen on the demo's own pictures (see PngEncoder).
constexpr int pngLevel = 2;
constexpr uint8_t subFilter = 1;
constexpr size_t rowBytes = Frame::width + 1;  // the filter byte, then the row

// PNG integers are big-endian: 320 = 0x140 goes out as 0, 0, 1, 64.
void Put32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(value >> shift));
}

// A chunk: its length, type and data, then the CRC of type and data.
template <typename Fill>
void Chunk(std::vector<uint8_t>& bytes, const char (&type)[5], size_t length, Fill fill) {
  Put32(bytes, uint32_t(length));
  // An offset, not a pointer, because fill may make the vector reallocate.
  const size_t start = bytes.size();
  bytes.insert(bytes.end(), type, type + 4);
  fill();
  const size_t end = bytes.size();
  Put32(bytes, uint32_t(crc32(0, bytes.data() + start, uInt(end - start))));
}

}  // namespace

// zlib's internal state points back at its z_stream, so this must stay at one address; the
// unique_ptr sees to that.
struct PngEncoder::Deflate {
  // zlib's only failure here, but for a mismatched version, is a lack of
  // memory, which is then out of memory, as it is.
  Deflate() {
    const int result = deflateInit(&stream, pngLevel);
    if (result == Z_MEM_ERROR) throw std::bad_alloc();
    if (result != Z_OK) throw Fault(zError(result), "starting the PNG encoder");
  }
  ~Deflate() { deflateEnd(&stream); }
  z_stream stream = {};
};

PngEncoder::PngEncoder() : deflate_(std::make_unique<Deflate>()), rows_(rowBytes * Frame::height) {}

// Defaulted here, where Deflate is a complete type that unique_ptr can delete.
PngEncoder::~PngEncoder() = default;

void PngEncoder::Encode(const Frame& frame, const Palette& palette, const std::string& path,
                        std::vector<uint8_t>& bytes) {
  for (int y = 0; y < Frame::height; ++y) {
    uint8_t* out = &rows_[size_t(y) * rowBytes];
    const uint8_t* in = frame.pixels[y];
    out[0] = subFilter;
    // The first pixel has no left neighbour, which counts as 0. Differences wrap modulo 256:
    // pixels 10, 12, 11 are stored as 10, 2, 255.
    out[1] = in[0];
    for (int x = 1; x < Frame::width; ++x) out[x + 1] = uint8_t(in[x] - in[x - 1]);
  }
  z_stream& stream = deflate_->stream;
  // The worst-case compressed size, which lets a single deflate call finish the picture.
  const size_t bound = deflateBound(&stream, uLong(rows_.size()));
  bytes.clear();
  // Each chunk costs 12 bytes besides its data (length, type, CRC), so IHDR takes 12 + 13 = 25.
  bytes.reserve(8 + 25 + 12 + 3 * 256 + 12 + bound + 12);

  static constexpr uint8_t signature[] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
  bytes.insert(bytes.end(), std::begin(signature), std::end(signature));
  Chunk(bytes, "IHDR", 13, [&] {
    Put32(bytes, Frame::width);
    Put32(bytes, Frame::height);
    // 8 bits a pixel, palette colour; deflate, adaptive filters, not interlaced
    bytes.insert(bytes.end(), {8, 3, 0, 0, 0});
  });
  const EightBitPalette eightBit = EightBitColours(palette);
  Chunk(bytes, "PLTE", 3 * eightBit.size(), [&] {
    for (const Rgb& colour : eightBit) bytes.insert(bytes.end(), {colour.red, colour.green, colour.blue});
  });
  const size_t lengthAt = bytes.size();
  // The compressed size is not known yet, so 0 holds the length's place until it is patched below.
  Chunk(bytes, "IDAT", 0, [&] {
    const size_t start = bytes.size();
    bytes.resize(start + bound);
    if (deflateReset(&stream) != Z_OK) throw Fault("deflate failed", "writing " + path);
    stream.next_in = rows_.data();
    stream.avail_in = uInt(rows_.size());
    stream.next_out = bytes.data() + start;
    stream.avail_out = uInt(bound);
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw Fault("deflate failed", "writing " + path);
    // Trims the unused room before Chunk computes the CRC over what is left.
    bytes.resize(start + stream.total_out);
  });
  // Takes off the chunk's own 12 bytes: 5012 bytes appended give a length of 5000, written as 0,
  // 0, 19, 136. The CRC does not cover the length, so it stays valid.
  const uint32_t length = uint32_t(bytes.size() - lengthAt - 12);
  for (int i = 0; i < 4; ++i) bytes[lengthAt + size_t(i)] = uint8_t(length >> (24 - 8 * i));
  Chunk(bytes, "IEND", 0, [] {});
}

void WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes) {
  WriteWholeFile(path, [&](std::FILE* file) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  });
}

void WritePng(const std::string& path, const Frame& frame, const Palette& palette) {
  std::vector<uint8_t> bytes;
  PngEncoder().Encode(frame, palette, path, bytes);
  WriteFileBytes(path, bytes);
}

bool DecodePng(const unsigned char* bytes, size_t size, int& width, int& height, std::vector<uint32_t>& pixels) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes, size)) return false;
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  image.format = PNG_FORMAT_ARGB;  // 0xAARRGGBB words
#else
  // Bytes in the order B, G, R, A read as a little-endian word give 0xAARRGGBB.
  image.format = PNG_FORMAT_BGRA;
#endif
  // Decoding goes into a local buffer, so a failure halfway leaves the caller's outputs untouched.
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
