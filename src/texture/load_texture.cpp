#include "texture/load_texture.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/byte_file.h"
#include "base/fault.h"

namespace orbeline {

namespace {

struct PcxHeader {
  uint8_t manufacturer, version, encoding;
  int16_t xMin, yMin, xMax, yMax;
  uint8_t planeCount;
  int16_t bytesPerLine;
};

int16_t Word(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

PcxHeader ParseHeader(const uint8_t (&raw)[128]) {
  return {raw[0],          raw[1],          raw[2],  Word(raw + 4), Word(raw + 6),
          Word(raw + 8),   Word(raw + 10),  raw[65], Word(raw + 66)};
}

// Why a file whose first byte is not a PCX file's is refused: it is empty,
// or it starts like a picture in another format, or neither.
std::string NotPcx(const uint8_t (&raw)[128], int64_t length) {
  if (length == 0) return "empty file, not a PCX image";
  const auto starts = [&](std::string_view signature) {
    return length >= int64_t(signature.size()) && std::equal(signature.begin(), signature.end(), raw,
                                                             [](char a, uint8_t b) { return uint8_t(a) == b; });
  };
  const char* format = nullptr;
  if (starts("\x89PNG\r\n\x1A\n")) format = "PNG";
  else if (starts("\xFF\xD8\xFF")) format = "JPEG";
  else if (starts("GIF87a") || starts("GIF89a")) format = "GIF";
  else if (starts("BM") && length >= 14 && (raw[6] | raw[7] | raw[8] | raw[9]) == 0) {
    format = "BMP";  // "BM", the file size, then four reserved zero bytes
  }
  if (!format) return "not a PCX file (manufacturer byte " + std::to_string(raw[0]) + ", 10 is needed)";
  const std::string kind = std::string("looks like a ") + format + " image, not a PCX file; ";
  if (std::string_view(format) == "PNG") return kind + "convert it with orbeline-texture";
  return kind + "save it as PNG and convert that with orbeline-texture";
}

}  // namespace

void LoadTexture(const std::string& fileName, int slot, Textures& textures) {
  ByteFile file(fileName);
  uint8_t raw[128];
  file.ReadAt(1, raw, sizeof raw);
  const PcxHeader h = ParseHeader(raw);

  // Bytes past the end read as 0; a check that fails on them says that the
  // file ends early. end is the offset just past the bytes the check reads.
  const std::string shortBy = "; the file is only " + std::to_string(file.Length()) +
                              (file.Length() == 1 ? " byte" : " bytes") + " long, so it ends early";
  auto reject = [&](const std::string& why, int64_t end) {
    throw Rejected(fileName, why + (file.Length() < end ? shortBy : ""));
  };
  if (h.manufacturer != 10) reject(NotPcx(raw, file.Length()), 0);
  if (h.version < 5) reject("PCX version " + std::to_string(h.version) + " is not supported, 5 or later is needed", 2);
  if (h.encoding != 1) {
    reject("PCX encoding " + std::to_string(h.encoding) + " is not supported, run-length (1) is needed", 3);
  }
  if (h.planeCount != 1) reject(std::to_string(h.planeCount) + " colour planes, 1 is needed", 66);

  const int16_t imageWidth = int16_t(h.xMax - h.xMin + 1);
  const int16_t imageHeight = int16_t(h.yMax - h.yMin + 1);
  const int32_t pixelTotal = int32_t(imageWidth) * imageHeight;
  if (pixelTotal > 76800) {
    reject("image of " + std::to_string(imageWidth) + " x " + std::to_string(imageHeight) +
           " pixels is larger than 76800 pixels", 12);
  }
  // The palette block's marker stands 768 bytes before the end: in a file
  // shorter than that its position is before the first byte.
  uint8_t marker;
  try {
    file.ReadAt(file.Length() - 768, &marker, 1);
  } catch (Fault& fault) {
    fault.hint = fileName + " is only " + std::to_string(file.Length()) +
                 (file.Length() == 1 ? " byte" : " bytes") + " long, so it ends early";
    throw;
  }
  if (marker != 12) {
    reject("no 256-colour palette block at the end (marker byte " + std::to_string(marker) + ", 12 is needed)", 0);
  }

  file.Seek(129);  // the data start right after the header
  int32_t column = 0, row = 0, decodedCount = 0;
  auto place = [&](uint8_t p) {
    if (column < imageWidth && column <= 127 && row <= 127) textures.at(column, row, slot) = p;
    if (++column >= h.bytesPerLine) column = 0, ++row;
    ++decodedCount;
  };
  // Past the end of the file every byte reads as 0, so decoding always ends;
  // a bytesPerLine of 0 or less keeps the column at 0 and moves one row a byte.
  while (decodedCount <= pixelTotal) {
    const uint8_t b = file.ReadByte();
    if ((b & 0xC0) == 0xC0) {
      const int16_t runLength = b & 0x3F;
      const uint8_t v = file.ReadByte();
      for (int i = 0; i < runLength; ++i) place(v);
    } else {
      place(b);
    }
  }
}

}  // namespace orbeline
