// The texture tools: PCX writer, generated maps, PNG converter and its command.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "pcx_writer.h"
#include "planet_maps.h"
#include "png_texture.h"
#include "support.h"
#include "texture/load_texture.h"

namespace orbeline {
namespace {

using test::ReadFile;
using test::TempFolder;

// The names in a folder, sorted.
std::vector<std::string> Names(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The map as the demo's loader reads it into a slot; a texel it leaves
// unwritten keeps -1 and fails the check.
TextureMap LoadedMap(const std::string& path) {
  auto textures = std::make_unique<Textures>();
  std::fill(&textures->texels[0][0][0], &textures->texels[0][0][0] + sizeof textures->texels / 2, int16_t(-1));
  LoadTexture(path, 1, *textures);
  TextureMap map;
  for (int row = 0; row < mapSize; ++row) {
    for (int column = 0; column < mapSize; ++column) {
      const int16_t t = textures->at(column, row, 1);
      EXPECT_TRUE(t >= 0 && t <= 255) << column << ", " << row;
      Texel(map, column, row) = uint8_t(t);
    }
  }
  return map;
}

struct CommandResult {
  int status;
  std::string out, err;
};

// Runs a program in a folder of its own, so that its captured output files
// stay out of the folders the test looks into.
CommandResult RunCommand(const std::vector<std::string>& argv) {
  TempFolder runs;
  test::Child child = test::Start(argv, runs.path);
  const int status = child.Wait(30);
  return {status, ReadFile(child.out), ReadFile(child.err)};
}

// --- PCX writer ------------------------------------------------------------

TextureMap Pattern(int kind) {
  TextureMap map;
  for (int row = 0; row < mapSize; ++row) {
    for (int column = 0; column < mapSize; ++column) {
      int v = 0;
      switch (kind) {
        case 0: v = 0; break;
        case 1: v = 255; break;                                     // runs of one high value
        case 2: v = 0xC0 + (column + row) % 2; break;               // lone bytes that need a run of one
        case 3: v = (column * 7 + row * 3) & 255; break;            // every value, few runs
        case 4: v = column < 64 ? 0xBF : column < 127 ? 0xC0 : 9; break;  // runs of 64, 63, 1
        case 5: v = (column / 3 + row) % 2 ? 200 : 12; break;       // short runs
      }
      Texel(map, column, row) = uint8_t(v);
    }
  }
  return map;
}

TEST(PcxWriter, LoaderReadsBackEveryPattern) {
  TempFolder folder;
  for (int kind = 0; kind <= 5; ++kind) {
    const TextureMap map = Pattern(kind);
    WritePcx(folder / "map.pcx", map);
    EXPECT_EQ(LoadedMap(folder / "map.pcx"), map) << "pattern " << kind;
  }
  EXPECT_EQ(Names(folder), std::vector<std::string>{"map.pcx"});
}

TEST(PcxWriter, HeaderRunsAndGreyPalette) {
  const std::vector<uint8_t> file = EncodePcx(Pattern(1));
  auto word = [&](size_t at) { return file[at] | file[at + 1] << 8; };
  EXPECT_EQ(file[0], 10);
  EXPECT_EQ(file[1], 5);
  EXPECT_EQ(file[2], 1);
  EXPECT_EQ(file[3], 8);
  EXPECT_EQ(word(4), 0);
  EXPECT_EQ(word(6), 0);
  EXPECT_EQ(word(8), 127);
  EXPECT_EQ(word(10), 127);
  EXPECT_EQ(file[65], 1);
  EXPECT_EQ(word(66), 128);
  // One value all over: each line is runs of 63, 63 and 2, two bytes each.
  ASSERT_EQ(file.size(), 128 + 128 * 6 + 769u);
  EXPECT_EQ(file[128], 0xC0 | 63);
  EXPECT_EQ(file[128 + 4], 0xC0 | 2);
  EXPECT_EQ(file[file.size() - 769], 12);
  for (int i = 0; i < 256; ++i) {
    const size_t at = file.size() - 768 + 3 * i;
    EXPECT_TRUE(file[at] == i && file[at + 1] == i && file[at + 2] == i) << i;
  }
}

// --- generated maps --------------------------------------------------------

struct MapCase {
  const char* name;
  TextureMap (*generate)();
};
const MapCase mapCases[] = {{"jupiter2.pcx", JupiterMap}, {"earth2.pcx", EarthMap}};

// The generator's files load as exactly the texels it generated, and the
// committed assets are its output, byte for byte.
TEST(Maps, GeneratorOutputLoadsExactlyAndEqualsAssets) {
  TempFolder folder;
  const CommandResult run = RunCommand({TEXTURE_GENERATOR, folder.path});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const MapCase& c : mapCases) {
    EXPECT_EQ(LoadedMap(folder / c.name), c.generate()) << c.name;
    EXPECT_TRUE(ReadFile(folder / c.name) == ReadFile(std::string(ASSETS_DIR "/") + c.name))
        << c.name << " differs from assets/: run `make assets`";
  }
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"earth2.pcx", "jupiter2.pcx"}));
}

// The sampler meets column 127 with column 0 at the seam and scales a pixel
// by texel / 101: the maps must wrap and keep to a middle brightness.
TEST(Maps, WrapAtTheSeamAndKeepAMiddleBrightness) {
  for (const MapCase& c : mapCases) {
    const TextureMap map = c.generate();
    double sum = 0, neighbourStep = 0, seamStep = 0;
    int highest = 0;
    for (int row = 0; row < mapSize; ++row) {
      for (int column = 0; column < mapSize; ++column) {
        const int t = Texel(map, column, row);
        sum += t;
        highest = std::max(highest, t);
        const int step = std::abs(Texel(map, (column + 1) % mapSize, row) - t);
        (column == mapSize - 1 ? seamStep : neighbourStep) += step;
      }
    }
    const double mean = sum / (mapSize * mapSize);
    EXPECT_TRUE(mean >= 100 && mean <= 140) << c.name << " mean " << mean;
    EXPECT_GE(highest, 230) << c.name;
    EXPECT_LE(seamStep / mapSize, 2 * neighbourStep / (mapSize * (mapSize - 1))) << c.name;
  }
  // earth2's polar caps: the top and bottom rows are ice.
  const TextureMap earth = EarthMap();
  for (int column = 0; column < mapSize; ++column) {
    EXPECT_GE(Texel(earth, column, 0), 220) << column;
    EXPECT_GE(Texel(earth, column, 126), 220) << column;
  }
}

// --- PNG converter ---------------------------------------------------------

// A PNG written with the classic interface, so no colour-space chunk is added.
struct PngFixture {
  int width, height, colourType, bitDepth;
  std::vector<uint8_t> samples;  // rows from the top, 16-bit samples big-endian
  std::vector<png_color> palette = {};
};

void WriteFixture(const std::string& path, const PngFixture& f) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(file);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  const size_t stride = f.samples.size() / f.height;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, f.width, f.height, f.bitDepth, f.colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!f.palette.empty()) png_set_PLTE(png, info, f.palette.data(), int(f.palette.size()));
    png_write_info(png, info);
    for (int y = 0; y < f.height; ++y) png_write_row(png, f.samples.data() + y * stride);
    png_write_end(png, nullptr);
  } else {
    ADD_FAILURE() << "writing the fixture " << path;
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

TextureMap Converted(const PngFixture& fixture) {
  TempFolder folder;
  WriteFixture(folder / "in.png", fixture);
  return PngToTexture(folder / "in.png");
}

// Texels with the values of the four source pixels, one per 64 x 64 quarter.
void ExpectQuarters(const TextureMap& map, int topLeft, int topRight, int bottomLeft, int bottomRight) {
  int wrong = 0;
  for (int row = 0; row < mapSize; ++row) {
    for (int column = 0; column < mapSize; ++column) {
      const int expected = row < 64 ? (column < 64 ? topLeft : topRight) : (column < 64 ? bottomLeft : bottomRight);
      wrong += Texel(map, column, row) != expected;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Rec. 709 weights in linear light: pure red is 0.2126 of white's light,
// which the sRGB curve stores as 127 (not 54, as weights on the stored
// values would give); green 0.7152 gives 220, blue 0.0722 gives 76. A grey
// keeps its value.
TEST(PngConverter, LuminanceInLinearLight) {
  ExpectQuarters(Converted({2, 2, PNG_COLOR_TYPE_RGB, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 100, 100, 100}}),
                 127, 220, 76, 100);
}

// Every colour type and depth comes out as the same picture: 16-bit samples
// without a colour-space chunk count as sRGB, alpha is laid over black.
TEST(PngConverter, ColourTypesAndDepths) {
  const std::vector<png_color> palette = {{0, 0, 0}, {100, 100, 100}, {255, 0, 0}, {200, 200, 200}};
  const struct {
    const char* name;
    PngFixture fixture;
  } cases[] = {
      {"grey 8", {2, 2, PNG_COLOR_TYPE_GRAY, 8, {0, 100, 200, 255}}},
      {"grey 16", {2, 2, PNG_COLOR_TYPE_GRAY, 16, {0, 0, 100, 100, 200, 200, 255, 255}}},
      {"grey 2", {2, 2, PNG_COLOR_TYPE_GRAY, 2, {0b0001'0000, 0b1011'0000}}},
      {"grey alpha", {2, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {77, 0, 100, 255, 200, 255, 255, 255}}},
      {"RGB 16", {2, 2, PNG_COLOR_TYPE_RGB, 16, {0, 0, 0, 0, 0, 0, 100, 100, 100, 100, 100, 100,
                                                   200, 200, 200, 200, 200, 200, 255, 255, 255, 255, 255, 255}}},
      {"RGBA", {2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {9, 9, 9, 0, 100, 100, 100, 255, 200, 200, 200, 255, 255, 255, 255, 255}}},
      {"palette", {2, 2, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 3, 2}, palette}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TextureMap map = Converted(c.fixture);
    if (std::string(c.name) == "grey 2") {
      ExpectQuarters(map, 0, 85, 170, 255);  // 2-bit levels 0..3
    } else if (std::string(c.name) == "palette") {
      ExpectQuarters(map, 0, 100, 200, 127);
    } else {
      ExpectQuarters(map, 0, 100, 200, 255);
    }
  }
}

// Area averaging: 2 x 2 source pixels a texel, averaged as light, so a fine
// black and white checkerboard is a uniform 188 (half the light of white),
// and a gradient keeps its order.
TEST(PngConverter, AveragesDownByArea) {
  PngFixture checker{256, 256, PNG_COLOR_TYPE_GRAY, 8, std::vector<uint8_t>(256 * 256)};
  PngFixture gradient = checker;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      checker.samples[y * 256 + x] = (x + y) % 2 ? 255 : 0;
      gradient.samples[y * 256 + x] = uint8_t(x);
    }
  }
  const TextureMap even = Converted(checker);
  EXPECT_EQ(std::count(even.begin(), even.end(), 188), mapSize * mapSize);
  const TextureMap ramp = Converted(gradient);
  for (int row = 0; row < mapSize; ++row) {
    for (int column = 0; column < mapSize; ++column) {
      const int t = Texel(ramp, column, row);
      EXPECT_TRUE(t == 2 * column || t == 2 * column + 1) << column << ", " << row << ": " << t;
    }
  }
}

// A 3 x 5 palette image stretched with ratios 128/3 and 128/5: texel column
// 42 covers [126, 129)/128 source columns, 2/3 of column 0 and 1/3 of column
// 1; texel row 25 covers [125, 130)/128 source rows, 3/5 of row 0 and 2/5 of
// row 1. Row 0 reads white, black, black; rows 1..4 black, white, grey 100.
TEST(PngConverter, StretchesByExactAreaAtNonIntegerRatios) {
  const TextureMap map = Converted({3, 5, PNG_COLOR_TYPE_PALETTE, 8,
                                    {1, 0, 0, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2},
                                    {{0, 0, 0}, {255, 255, 255}, {100, 100, 100}}});
  const struct {
    int column, row, texel;
  } cases[] = {
      {0, 100, 0},     {42, 100, 156},   // 1/3 of white's light
      {43, 100, 255},  {85, 100, 173},   // 1/3 white, 2/3 grey 100
      {127, 100, 100}, {10, 25, 203},    // 3/5 white above 2/5 black
      {10, 26, 0},     {42, 25, 193},    // 6/15 + 2/15 white
      {10, 0, 255},    {42, 0, 213},     // row 0: 2/3 white
  };
  for (const auto& c : cases) EXPECT_EQ(Texel(map, c.column, c.row), c.texel) << c.column << ", " << c.row;
}

// --- orbeline-texture ------------------------------------------------------

// The check sum of a PNG chunk (CRC-32 over its type and data).
uint32_t ChunkCrc(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320u : 0);
  }
  return ~crc;
}

// Bad input and bad use: status 1 with one line naming the file, or status 2
// with the usage line, and never an output file or a leftover.
TEST(TextureCommand, ErrorsLeaveNoOutput) {
  TempFolder folder;
  WriteFixture(folder / "good.png", {2, 2, PNG_COLOR_TYPE_GRAY, 8, {0, 100, 200, 255}});
  const std::string good = ReadFile(folder / "good.png");
  WriteFile(folder / "text.png", "P5 this is not a picture\n");
  WriteFile(folder / "empty.png", "");
  WriteFile(folder / "cut.png", good.substr(0, good.size() / 2));
  // A header saying 0 x 1 pixels, its check sum right.
  const std::string ihdr("IHDR\0\0\0\0\0\0\0\1\x08\0\0\0\0", 17);
  const uint32_t crc = ChunkCrc(ihdr);
  const std::string crcBytes = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
  WriteFile(folder / "zero.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0d", 12) + ihdr + crcBytes);
  ASSERT_EQ(mkfifo((folder / "fifo.png").c_str(), 0644), 0);
  const std::vector<std::string> fixtures = Names(folder);

  const std::string out = folder / "out.pcx", usage = "Usage: orbeline-texture IN.png OUT.pcx";
  const struct {
    std::vector<std::string> args;
    std::string named;
    int status;
  } cases[] = {
      {{folder / "text.png", out}, "text.png: not a PNG image", 1},
      {{folder / "missing.png", out}, "missing.png: No such file", 1},
      {{folder / "empty.png", out}, "empty.png: empty file", 1},
      {{folder / "zero.png", out}, "zero.png: damaged PNG image", 1},
      {{folder / "cut.png", out}, "cut.png: damaged PNG image", 1},
      // A fuzz finding: an sPLT chunk declaring 1,936,946,035 bytes in a 174-byte file.
      {{FUZZ_CORPUS_DIR "/png/chunk-length-bomb.png", out},
       "chunk-length-bomb.png: damaged PNG image (its sPLT chunk declares 1936946035 bytes, and only 69 remain "
       "in the file)",
       1},
      {{folder.path, out}, "is a folder", 1},
      // No regular file: a FIFO or a device would block or never end.
      {{folder / "fifo.png", out}, folder / "fifo.png: is not a regular file", 1},
      {{"/dev/zero", out}, "/dev/zero: is not a regular file", 1},
      {{folder / "good.png", folder / "no/out.pcx"}, "no/out.pcx: No such file", 1},
      {{}, usage, 2},
      {{folder / "good.png"}, usage, 2},
      {{folder / "good.png", out, "extra"}, usage, 2},
      {{"--frames", out}, "unknown option '--frames'", 2},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{TEXTURE_CONVERTER};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const CommandResult run = RunCommand(argv);
    const std::string shown = c.args.empty() ? "(no arguments)" : c.args.back();
    EXPECT_EQ(run.status, c.status) << shown;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << shown << "\n" << run.err;
    if (c.status == 1) {
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_EQ(Names(folder), fixtures) << shown;
  }
}

#ifndef __SANITIZE_ADDRESS__  // the sanitizer's shadow memory needs more address space than the limit
// A picture too large for the memory there is ends with a message, not an
// abort: 8000 x 8000 grey pixels, 192 MB as RGB, against a 150 MB address space.
TEST(TextureCommand, TooLargeForTheMemoryThereIs) {
  TempFolder folder;
  std::FILE* file = std::fopen((folder / "large.png").c_str(), "wb");
  ASSERT_TRUE(file);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
  png_init_io(png, file);
  png_set_IHDR(png, info, 8000, 8000, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(8000, 90);
  for (int y = 0; y < 8000; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  const CommandResult run =
      RunCommand({"/usr/bin/prlimit", "--as=150000000", TEXTURE_CONVERTER, folder / "large.png", folder / "out.pcx"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "orbeline-texture: " + folder / "large.png" + ": out of memory\n");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"large.png"});

  // A chunk that declares more than the file holds is refused as damaged
  // before anything is allocated for it, within a limit far below its length.
  const std::string bomb = FUZZ_CORPUS_DIR "/png/chunk-length-bomb.png";
  const CommandResult chunk = RunCommand({"/usr/bin/prlimit", "--as=150000000", TEXTURE_CONVERTER, bomb, folder / "out.pcx"});
  EXPECT_EQ(chunk.status, 1);
  EXPECT_NE(chunk.err.find(": damaged PNG image (its sPLT chunk declares"), std::string::npos) << chunk.err;
  EXPECT_EQ(Names(folder), std::vector<std::string>{"large.png"});
}
#endif

TEST(TextureCommand, WritesTheConvertedMapAndHelps) {
  TempFolder folder;
  WriteFixture(folder / "in.png", {2, 2, PNG_COLOR_TYPE_RGB, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9}});
  const CommandResult run = RunCommand({TEXTURE_CONVERTER, folder / "in.png", folder / "out.pcx"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_EQ(LoadedMap(folder / "out.pcx"), PngToTexture(folder / "in.png"));
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"in.png", "out.pcx"}));

  const CommandResult help = RunCommand({TEXTURE_CONVERTER, "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: orbeline-texture IN.png OUT.pcx"), std::string::npos);
  EXPECT_NE(help.out.find("linear light"), std::string::npos);
  const CommandResult version = RunCommand({TEXTURE_CONVERTER, "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("orbeline-texture ", 0), 0u) << version.out;
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"in.png", "out.pcx"}));
}

// The input under another name, through a link or a hard link, is not an
// output: it is refused before it is read and stays as it was.
TEST(TextureCommand, RefusesItsOwnInputAsOutput) {
  TempFolder folder;
  WriteFixture(folder / "in.png", {2, 2, PNG_COLOR_TYPE_GRAY, 8, {0, 100, 200, 255}});
  const std::string png = ReadFile(folder / "in.png");
  std::filesystem::create_symlink("in.png", folder / "link.pcx");
  std::filesystem::create_hard_link(folder / "in.png", folder / "hard.pcx");
  for (const std::string& out : {folder / "in.png", folder.path + "/./in.png", folder / "link.pcx",
                                folder / "hard.pcx"}) {
    const CommandResult run = RunCommand({TEXTURE_CONVERTER, folder / "in.png", out});
    EXPECT_EQ(run.status, 1) << out;
    EXPECT_EQ(run.err, "orbeline-texture: writing " + out + ": is the input file " + folder / "in.png" +
                           " itself; left as it was\n");
    EXPECT_EQ(ReadFile(folder / "in.png"), png) << out;
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.pcx"));
  }
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"hard.pcx", "in.png", "link.pcx"}));
}

}  // namespace
}  // namespace orbeline
