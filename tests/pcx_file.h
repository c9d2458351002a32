// A PCX file built field by field, for the loader's tests: the header fields
// the loader reads, the encoded data as given, then the palette block (the
// marker 12 and the palette bytes). Independent of the tools' PCX writer, so
// that the writer and the loader are each checked against something else.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace orbeline::test {

struct PcxFile {
  uint8_t manufacturer = 10, version = 5, encoding = 1, planes = 1;
  // 4 x 3 pixels: 1..11 and a run of one 0xC5, then 13, the one code past the total.
  int16_t xMin = 0, yMin = 0, xMax = 3, yMax = 2, bytesPerLine = 4;
  std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xC1, 0xC5, 13};
  std::vector<uint8_t> palette = std::vector<uint8_t>(768, 0x21);

  // width x height pixels of pixel(column, row) from (0, 0), in lines of
  // lineBytes (width when 0) padded with padding, run-length encoded in runs
  // of up to 63 within a line.
  PcxFile& Image(int width, int height, const std::function<uint8_t(int, int)>& pixel, int lineBytes = 0,
                 uint8_t padding = 0xEE) {
    xMin = yMin = 0;
    xMax = int16_t(width - 1);
    yMax = int16_t(height - 1);
    bytesPerLine = int16_t(lineBytes ? lineBytes : width);
    data.clear();
    for (int r = 0; r < height; ++r) {
      std::vector<uint8_t> line;
      for (int c = 0; c < bytesPerLine; ++c) line.push_back(c < width ? pixel(c, r) : padding);
      for (size_t i = 0; i < line.size();) {
        size_t n = 1;
        while (i + n < line.size() && line[i + n] == line[i] && n < 63) ++n;
        if (n > 1 || line[i] >= 0xC0) data.push_back(uint8_t(0xC0 | n));
        data.push_back(line[i]);
        i += n;
      }
    }
    return *this;
  }

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out(128, 0);
    out.reserve(out.size() + data.size() + 1 + palette.size());
    auto word = [&](int at, int16_t v) {
      out[size_t(at)] = uint8_t(uint16_t(v) & 0xFF);
      out[size_t(at) + 1] = uint8_t(uint16_t(v) >> 8);
    };
    out[0] = manufacturer, out[1] = version, out[2] = encoding, out[3] = 8, out[65] = planes;
    word(4, xMin), word(6, yMin), word(8, xMax), word(10, yMax), word(66, bytesPerLine);
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(12);
    out.insert(out.end(), palette.begin(), palette.end());
    return out;
  }
};

}  // namespace orbeline::test
