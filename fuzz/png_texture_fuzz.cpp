// PngToTexture (the texture tool's input) on arbitrary bytes: a map or a
// Rejected naming the file, nothing else. Before the run the check sums of
// the chunks are set right, so that mutations reach the decoding rather than
// stopping at libpng's check-sum test.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "memory_file.h"
#include "base/fault.h"
#include "png_texture.h"

using namespace orbeline;

namespace {

uint32_t BigEndian(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

void FixChunkCrcs(std::vector<uint8_t>& bytes) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 8 || std::memcmp(bytes.data(), signature, 8) != 0) return;
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const uint64_t length = BigEndian(&bytes[at]);
    if (length > bytes.size() - at - 12) break;
    const uint32_t crc = uint32_t(crc32(0, &bytes[at + 4], uInt(length + 4)));
    uint8_t* out = &bytes[at + 8 + length];
    out[0] = uint8_t(crc >> 24), out[1] = uint8_t(crc >> 16), out[2] = uint8_t(crc >> 8), out[3] = uint8_t(crc);
    at += 12 + length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::MemoryFile file("texture.png");
  std::vector<uint8_t> bytes(data, data + size);
  FixChunkCrcs(bytes);
  file.Set(bytes.data(), bytes.size());
  try {
    PngToTexture(file.Path());
  } catch (const Rejected& e) {
    if (std::strncmp(e.what(), (file.Path() + ": ").c_str(), file.Path().size() + 2) != 0) {
      fuzz::Finding(std::string("a rejection that does not name the file: ") + e.what());
    }
  }
  return 0;
}
