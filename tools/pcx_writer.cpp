#include "pcx_writer.h"

#include <cstdio>

#include "platform/i_whole_file.h"

namespace orbeline {

namespace {

void PutWord(std::vector<uint8_t>& bytes, size_t offset, int value) {
  bytes[offset] = uint8_t(value & 0xFF);
  bytes[offset + 1] = uint8_t(value >> 8 & 0xFF);
}

std::vector<uint8_t> Header() {
  std::vector<uint8_t> h(128, 0);
  h[0] = 10;  // manufacturer
  h[1] = 5;   // version: 256-colour palette at the end
  h[2] = 1;   // run-length encoding
  h[3] = 8;   // bits per pixel
  PutWord(h, 8, mapSize - 1);   // xMax (xMin, yMin stay 0)
  PutWord(h, 10, mapSize - 1);  // yMax
  PutWord(h, 12, 72);           // horizontal and vertical resolution
  PutWord(h, 14, 72);
  h[65] = 1;                    // one plane
  PutWord(h, 66, mapSize);      // bytes per line
  PutWord(h, 68, 2);            // palette holds greys
  return h;
}

// One scan line: runs of up to 63 equal bytes as 0xC0 + count, value; a lone
// byte below 0xC0 as itself, a lone byte from 0xC0 up as a run of one.
void EncodeLine(std::vector<uint8_t>& out, const uint8_t* line) {
  for (int x = 0; x < mapSize;) {
    int run = 1;
    while (x + run < mapSize && run < 63 && line[x + run] == line[x]) ++run;
    if (run > 1 || line[x] >= 0xC0) out.push_back(uint8_t(0xC0 | run));
    out.push_back(line[x]);
    x += run;
  }
}

}  // namespace

std::vector<uint8_t> EncodePcx(const TextureMap& map) {
  std::vector<uint8_t> bytes = Header();
  for (int row = 0; row < mapSize; ++row) EncodeLine(bytes, &map[row * mapSize]);
  bytes.push_back(12);
  for (int i = 0; i < 256; ++i) bytes.insert(bytes.end(), 3, uint8_t(i));
  return bytes;
}

void WritePcx(const std::string& path, const TextureMap& map) {
  const std::vector<uint8_t> bytes = EncodePcx(map);
  WriteWholeFile(path, [&](std::FILE* file) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  });
}

}  // namespace orbeline
