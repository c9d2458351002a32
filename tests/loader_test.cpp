// The PCX texture loader on small files built here, and the byte reader
// under it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/byte_file.h"
#include "base/fault.h"
#include "texture/load_texture.h"

namespace orbeline {
namespace {

namespace fs = std::filesystem;

constexpr int16_t unwritten = -7;  // a texel the loader has not touched

// A PCX file: header fields, encoded data, and the palette block.
struct Pcx {
  uint8_t manufacturer = 10, version = 5, encoding = 1, planes = 1;
  int16_t xMin = 0, yMin = 0, xMax = 127, yMax = 127, bytesPerLine = 128;
  std::vector<uint8_t> data;
  bool paletteBlock = true;
  uint8_t paletteFill = 0x33;

  // Width x height pixels of pixel(c, r), lines padded to bytesPerLine with
  // padding, run-length encoded in runs of up to 63 within a line.
  Pcx& Image(int width, int height, const std::function<uint8_t(int, int)>& pixel,
             uint8_t padding = 0xEE) {
    xMin = yMin = 0;
    xMax = int16_t(width - 1);
    yMax = int16_t(height - 1);
    data.clear();
    for (int r = 0; r < height; ++r) {
      std::vector<uint8_t> line;
      for (int c = 0; c < bytesPerLine; ++c) line.push_back(c < width ? pixel(c, r) : padding);
      for (size_t i = 0; i < line.size();) {
        size_t n = 1;
        while (i + n < line.size() && line[i + n] == line[i] && n < 63) ++n;
        if (n > 1 || line[i] >= 0xC0) {
          data.push_back(uint8_t(0xC0 | n));
        }
        data.push_back(line[i]);
        i += n;
      }
    }
    return *this;
  }

  std::vector<uint8_t> Bytes() const {
    uint8_t header[128] = {};
    auto word = [&](int at, int16_t v) {
      header[at] = uint8_t(v & 0xFF);
      header[at + 1] = uint8_t((uint16_t(v) >> 8) & 0xFF);
    };
    header[0] = manufacturer;
    header[1] = version;
    header[2] = encoding;
    header[3] = 8;
    word(4, xMin);
    word(6, yMin);
    word(8, xMax);
    word(10, yMax);
    header[65] = planes;
    word(66, bytesPerLine);
    std::vector<uint8_t> out(header, header + 128);
    for (uint8_t b : data) out.push_back(b);
    if (paletteBlock) {
      out.push_back(12);
      for (int i = 0; i < 768; ++i) out.push_back(paletteFill);
    }
    return out;
  }
};

class Loader : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("orbeline-loader-" + std::to_string(::getpid()) + "-" + info->name());
    fs::create_directories(dir_);
    for (auto& slot : textures->texels) {
      for (auto& row : slot) {
        for (int16_t& t : row) t = unwritten;
      }
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::vector<uint8_t>& bytes, const std::string& name = "map.pcx") {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
    return path;
  }
  std::string Write(const Pcx& pcx, const std::string& name = "map.pcx") { return Write(pcx.Bytes(), name); }

  int16_t At(int c, int r, int slot = 0) const { return textures->at(c, r, slot); }
  bool Untouched() const {
    for (auto& slot : textures->texels) {
      for (auto& row : slot) {
        for (int16_t t : row) {
          if (t != unwritten) return false;
        }
      }
    }
    return true;
  }
  // The message of the Rejected that loading throws, or "" when it loads.
  std::string RejectionOf(const std::string& path, int slot = 0) {
    try {
      LoadTexture(path, slot, *textures);
    } catch (const Rejected& e) {
      return e.what();
    }
    return "";
  }
  std::string FaultOf(const std::string& path) {
    try {
      LoadTexture(path, 0, *textures);
    } catch (const Fault& e) {
      return e.what();
    }
    return "";
  }

  fs::path dir_;
  std::unique_ptr<Textures> textures = std::make_unique<Textures>();
};

uint8_t Pattern(int c, int r) { return uint8_t(c * 3 + r * 7); }  // values of 0xC0 and up included

TEST_F(Loader, Image128FillsItsSlotOnly) {
  Pcx pcx;
  pcx.Image(128, 128, Pattern);
  LoadTexture(Write(pcx), 1, *textures);
  for (int r = 0; r < 128; ++r) {
    for (int c = 0; c < 128; ++c) {
      ASSERT_EQ(At(c, r, 1), Pattern(c, r)) << c << " " << r;
      ASSERT_EQ(At(c, r, 0), unwritten) << c << " " << r;
    }
  }
}

// Which headers pass: each case changes one thing of a good 128 x 128 file.
TEST_F(Loader, HeaderChecks) {
  struct Case {
    const char* what;
    std::function<void(Pcx&)> change;
    const char* rejection;  // a word of the message, or nullptr: accepted
  };
  const Case cases[] = {
      {"version 5", [](Pcx&) {}, nullptr},
      {"version 6", [](Pcx& p) { p.version = 6; }, nullptr},
      {"version 4", [](Pcx& p) { p.version = 4; }, "version"},
      {"manufacturer 11", [](Pcx& p) { p.manufacturer = 11; }, "manufacturer"},
      {"encoding 0", [](Pcx& p) { p.encoding = 0; }, "encoding"},
      {"two planes", [](Pcx& p) { p.planes = 2; }, "plane"},
      {"three planes", [](Pcx& p) { p.planes = 3; }, "plane"},
      {"320 x 241", [](Pcx& p) { p.bytesPerLine = 320; p.Image(320, 241, Pattern); }, "76800"},
      {"256 x 300 (exactly 76,800)", [](Pcx& p) { p.bytesPerLine = 256; p.Image(256, 300, Pattern); }, nullptr},
      {"320 x 240", [](Pcx& p) { p.bytesPerLine = 320; p.Image(320, 240, Pattern); }, nullptr},
      {"xMin and yMin not 0", [](Pcx& p) { p.xMin = 10, p.xMax = 137, p.yMin = 20, p.yMax = 147; }, nullptr},
      {"no palette marker", [](Pcx& p) { p.paletteBlock = false; p.data.resize(p.data.size() + 769, 0); }, "palette"},
  };
  for (const Case& k : cases) {
    SetUp();
    Pcx pcx;
    pcx.Image(128, 128, Pattern);
    k.change(pcx);
    const std::string path = Write(pcx);
    const std::string message = RejectionOf(path);
    if (!k.rejection) {
      EXPECT_EQ(message, "") << k.what;
      EXPECT_EQ(At(127, 127), Pattern(127, 127)) << k.what;
    } else {
      EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << k.what << ": " << message;
      EXPECT_NE(message.find(k.rejection), std::string::npos) << k.what << ": " << message;
      EXPECT_TRUE(Untouched()) << k.what << ": a rejected file writes no texel";
    }
  }
}

TEST_F(Loader, LargeImageGivesItsTopLeftWindow) {
  Pcx pcx;
  pcx.bytesPerLine = 320;
  pcx.Image(320, 200, Pattern);
  LoadTexture(Write(pcx), 0, *textures);
  for (int r = 0; r < 128; ++r) {
    for (int c = 0; c < 128; ++c) ASSERT_EQ(At(c, r), Pattern(c, r)) << c << " " << r;
  }
}

// Hand-encoded data on small images.
TEST_F(Loader, RunLengthCodes) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    std::vector<std::vector<int16_t>> rows;  // expected texels 0..3 of rows 0..2
  };
  const int16_t u = unwritten;
  const Case cases[] = {
      {"a run of length 0 consumes its value byte",
       {0xC0, 0x55, 1, 2, 3, 4, 5, 6, 7, 8},
       {{1, 2, 3, 4}, {5, 6, 7, 8}, {12, u, u, u}}},
      {"a run crossing a scan line goes on at column 0",
       {0xC6, 9, 1, 2},
       {{9, 9, 9, 9}, {9, 9, 1, 2}, {12, u, u, u}}},
      {"a code 0xC0 and up as a value", {0xC1, 0xC0, 0xC1, 0xFF, 3, 4, 5, 6, 7, 8}, {{0xC0, 0xFF, 3, 4}, {5, 6, 7, 8}, {12, u, u, u}}},
      // The count is tested before each code only: one code past width x
      // height is decoded (above, the palette marker), and a run is placed whole.
      {"a run that carries the count past the total is placed whole",
       {0xC5, 7, 0xC5, 8},
       {{7, 7, 7, 7}, {7, 8, 8, 8}, {8, 8, u, u}}},
  };
  for (const Case& k : cases) {
    SetUp();
    Pcx pcx;
    pcx.xMax = 3, pcx.yMax = 1, pcx.bytesPerLine = 4;
    pcx.data = k.data;
    LoadTexture(Write(pcx), 0, *textures);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) EXPECT_EQ(At(c, r), k.rows[r][c]) << k.what << ": " << c << " " << r;
    }
    EXPECT_EQ(At(4, 0), u) << k.what;
  }
}

// Padding bytes count as decoded but are not stored; columns the image does
// not reach keep what they held.
TEST_F(Loader, ScanLinePaddingAndNarrowImages) {
  Pcx pcx;
  pcx.bytesPerLine = 100;
  pcx.Image(99, 130, Pattern);
  LoadTexture(Write(pcx), 0, *textures);
  for (int r = 0; r < 128; ++r) {
    for (int c = 0; c < 99; ++c) ASSERT_EQ(At(c, r), Pattern(c, r)) << c << " " << r;
    for (int c = 99; c < 128; ++c) ASSERT_EQ(At(c, r), unwritten) << c << " " << r;
  }

  SetUp();
  pcx.Image(100, 128, Pattern);
  LoadTexture(Write(pcx), 0, *textures);
  for (int r = 0; r < 128; ++r) {
    for (int c = 0; c < 100; ++c) ASSERT_EQ(At(c, r), Pattern(c, r)) << c << " " << r;
    for (int c = 100; c < 128; ++c) ASSERT_EQ(At(c, r), unwritten) << c << " " << r;
  }
}

// Too little data: decoding reads on through the palette block and past the
// end of the file, where every byte is 0.
TEST_F(Loader, ShortDataReadsOnAsZeros) {
  Pcx pcx;
  pcx.data = {5, 6};
  pcx.paletteFill = 0;
  LoadTexture(Write(pcx), 0, *textures);
  EXPECT_EQ(At(0, 0), 5);
  EXPECT_EQ(At(1, 0), 6);
  EXPECT_EQ(At(2, 0), 12);
  for (int r = 0; r < 128; ++r) {
    for (int c = r == 0 ? 3 : 0; c < 128; ++c) ASSERT_EQ(At(c, r), 0) << c << " " << r;
  }
}

// A negative pixel total decodes nothing; the width is 16-bit arithmetic,
// so 32767 - (-1) + 1 is negative too.
TEST_F(Loader, NegativePixelTotalDecodesNothing) {
  Pcx pcx;
  pcx.Image(128, 128, Pattern);
  pcx.xMin = 10, pcx.xMax = 5;
  EXPECT_NO_THROW(LoadTexture(Write(pcx), 0, *textures));
  EXPECT_TRUE(Untouched());

  pcx.xMin = -1, pcx.xMax = 32767, pcx.yMax = 1;
  EXPECT_NO_THROW(LoadTexture(Write(pcx), 0, *textures));
  EXPECT_TRUE(Untouched());
}

TEST_F(Loader, FilesThatAreMissingEmptyOrShort) {
  EXPECT_EQ(FaultOf((dir_ / "absent.pcx").string()), "File not found");

  const std::string empty = Write(std::vector<uint8_t>{}, "empty.pcx");
  EXPECT_NE(RejectionOf(empty), "");
  EXPECT_TRUE(Untouched());

  // A good header with no room for the palette block: the marker's position
  // (length - 768) is below 1 up to a length of 768.
  for (size_t length : {size_t(128), size_t(700), size_t(768)}) {
    Pcx pcx;
    pcx.paletteBlock = false;
    pcx.data.assign(length - 128, 0);
    EXPECT_EQ(FaultOf(Write(pcx)), "Bad record number") << length;
  }
  // At 769 the marker is the first byte of the file, 10, not 12.
  Pcx pcx;
  pcx.paletteBlock = false;
  pcx.data.assign(769 - 128, 12);
  EXPECT_NE(RejectionOf(Write(pcx)).find("palette"), std::string::npos);
  EXPECT_TRUE(Untouched());
}

// ---- ByteFile -------------------------------------------------------------

TEST_F(Loader, ByteFileReadsAtOneBasedPositionsWithZerosPastTheEnd) {
  ByteFile file(Write(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "bytes.bin"));
  EXPECT_EQ(file.Length(), 10);
  uint8_t b[4];
  file.ReadAt(1, b, 3);
  EXPECT_EQ(std::vector<uint8_t>(b, b + 3), (std::vector<uint8_t>{1, 2, 3}));
  file.Read(b, 2);  // reads on from the current position
  EXPECT_EQ(std::vector<uint8_t>(b, b + 2), (std::vector<uint8_t>{4, 5}));
  file.ReadAt(9, b, 4);
  EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{9, 10, 0, 0}));
  EXPECT_EQ(file.ReadByte(), 0);
  file.Seek(1000);
  EXPECT_EQ(file.ReadByte(), 0);
  file.Seek(10);
  EXPECT_EQ(file.ReadByte(), 10);

  for (int64_t position : {0, -1, -768}) {
    try {
      file.ReadAt(position, b, 1);
      ADD_FAILURE() << position;
    } catch (const Fault& e) {
      EXPECT_STREQ(e.what(), "Bad record number") << position;
    }
  }
}

TEST_F(Loader, ByteFileOnMissingAndEmptyFiles) {
  try {
    ByteFile missing((dir_ / "absent.bin").string());
    ADD_FAILURE();
  } catch (const Fault& e) {
    EXPECT_STREQ(e.what(), "File not found");
  }
  ByteFile empty(Write(std::vector<uint8_t>{}, "empty.bin"));
  EXPECT_EQ(empty.Length(), 0);
  uint8_t b[2] = {9, 9};
  empty.ReadAt(1, b, 2);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[1], 0);
}

}  // namespace
}  // namespace orbeline
