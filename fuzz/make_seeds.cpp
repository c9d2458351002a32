// Writes the seed corpus of the fuzz targets: small valid texture maps from
// the PCX writer (some with their header changed to other sizes), scene files
// of placed scenes, and small PNG images of every colour type.
//   orbeline-fuzz-seeds FOLDER   (makes FOLDER/pcx, FOLDER/scene, FOLDER/png)
#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "scene/scene.h"
#include "scene/scene_file.h"
#include "pcx_writer.h"
#include "arith/random.h"

using namespace orbeline;

namespace {

// Builds small texture, scene and PNG files from fixed formulas and fixed random seeds, and ends
// the program with status 1 at the first one that cannot be written. main makes the folders first,
// since nothing later creates them, then runs the three generators in turn. The texture and scene
// generators build their bytes in memory and go through Save, while Png lets libpng write to a
// file it opens itself.
void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // Closing is part of the test because buffered bytes may reach the disk only then, so a full
  // disk can show up as late as fclose.
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

// Stores v low byte first, the order of PCX header words: 300 becomes 0x2C, 0x01.
void Word(std::vector<uint8_t>& pcx, size_t at, int v) {
  pcx[at] = uint8_t(v & 0xFF);
  pcx[at + 1] = uint8_t(v >> 8 & 0xFF);
}

// A writer's file cut down to a width x height image: the header says so
// and the encoded data are those of a flat grey, so the decoded size fits.
std::vector<uint8_t> Small(int width, int height, int bytesPerLine, uint8_t value, int xMin = 0, int yMin = 0) {
  const std::vector<uint8_t> full = EncodePcx(TextureMap{});
  std::vector<uint8_t> pcx(full.begin(), full.begin() + 128);
  Word(pcx, 4, xMin);
  Word(pcx, 6, yMin);
  // The header holds the last column, not the width: xMin 10 and width 3 give 12.
  Word(pcx, 8, xMin + width - 1);
  Word(pcx, 10, yMin + height - 1);
  Word(pcx, 66, bytesPerLine);
  // A run byte has its top two bits set and the count in the low six, hence at most 63 per run.
  // The padded 5 x 3 seed has 6 * 3 = 18 bytes, written as 0xD2, 0xC7; with a count in front, a
  // value of 0xC0 or more is not taken for a count itself.
  for (int left = bytesPerLine * height; left > 0; left -= 63) {
    pcx.push_back(uint8_t(0xC0 | (left < 63 ? left : 63)));
    pcx.push_back(value);
  }
  // The last 769 bytes are the palette's marker byte and its 256 colours of three bytes.
  pcx.insert(pcx.end(), full.end() - 769, full.end());
  return pcx;
}

void Pcx(const std::string& folder) {
  TextureMap blocks, bright;
  for (int r = 0; r < mapSize; ++r) {
    for (int c = 0; c < mapSize; ++c) {
      Texel(blocks, c, r) = uint8_t((c / 32 + r / 32) * 40);
      Texel(bright, c, r) = uint8_t(c == r || c == 127 - r ? 0xC0 + r % 64 : 0x20);  // lone values of 0xC0 and up
    }
  }
  Save(folder + "/blocks.pcx", EncodePcx(blocks));
  Save(folder + "/bright.pcx", EncodePcx(bright));
  Save(folder + "/small-4x2.pcx", Small(4, 2, 4, 9));
  Save(folder + "/padded-5x3.pcx", Small(5, 3, 6, 0xC7));
  Save(folder + "/offset-3x3.pcx", Small(3, 3, 4, 200, 10, 20));
}

void Scenes(const std::string& folder) {
  for (int seed = 1; seed <= 3; ++seed) {
    Random random(seed);
    Scene scene{};
    PlaceSpheres(scene, random);
    const std::string text = FormatSceneFile(scene);
    Save(folder + "/placed-" + std::to_string(seed) + ".json", std::vector<uint8_t>(text.begin(), text.end()));
  }
}

struct PngSeed {
  const char* name;
  int width, height, colourType, bitDepth;
  bool interlaced = false, palette = false, transparency = false, gamma = false;
};

void Png(const std::string& folder) {
  const PngSeed seeds[] = {
      {"grey-8", 2, 2, PNG_COLOR_TYPE_GRAY, 8},
      {"grey-1", 17, 3, PNG_COLOR_TYPE_GRAY, 1},
      {"grey-alpha-16", 3, 3, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false, false, true},
      {"rgb-16", 4, 4, PNG_COLOR_TYPE_RGB, 16},
      {"rgba-8", 5, 5, PNG_COLOR_TYPE_RGB_ALPHA, 8},
      {"palette-4", 3, 5, PNG_COLOR_TYPE_PALETTE, 4, false, true, true},
      {"interlaced-rgb", 9, 9, PNG_COLOR_TYPE_RGB, 8, true, false, false, true},
  };
  for (const PngSeed& s : seeds) {
    const std::string path = folder + "/" + s.name + ".png";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this setjmp, so it has to stand before the first
    // call that writes.
    if (!file || setjmp(png_jmpbuf(png))) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      std::exit(1);
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), s.bitDepth, s.colourType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color colours[16];
    png_byte alpha[16];
    for (int i = 0; i < 16; ++i) colours[i] = {png_byte(i * 17), png_byte(255 - i * 17), png_byte(i * 5)}, alpha[i] = png_byte(i * 16);
    if (s.palette) png_set_PLTE(png, info, colours, 16);
    if (s.transparency) png_set_tRNS(png, info, alpha, 16, nullptr);
    if (s.gamma) png_set_gAMA(png, info, 1 / 2.2);
    png_write_info(png, info);
    const size_t channels = s.colourType == PNG_COLOR_TYPE_RGB ? 3 : s.colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                          : s.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    // Rows are packed and rounded up to whole bytes: 17 pixels of 1 bit take (17 + 7) / 8 = 3
    // bytes.
    const size_t rowBytes = (size_t(s.width) * channels * size_t(s.bitDepth) + 7) / 8, height = size_t(s.height);
    std::vector<png_byte> image(rowBytes * height);
    for (size_t i = 0; i < image.size(); ++i) image[i] = png_byte(i * 37 + 11);
    std::vector<png_bytep> rows(height);
    for (size_t y = 0; y < height; ++y) rows[y] = &image[y * rowBytes];
    // Takes whole rows for the interlaced seed too, as libpng makes the Adam7 passes itself.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Usage: orbeline-fuzz-seeds FOLDER\n", stderr);
    return 2;
  }
  const std::string folder = argv[1];
  // The result is not looked at: a folder that already exists is no obstacle, and one that is
  // missing shows up when a file in it cannot be opened.
  for (const char* part : {"", "/pcx", "/scene", "/png"}) mkdir((folder + part).c_str(), 0777);
  Pcx(folder + "/pcx");
  Scenes(folder + "/scene");
  Png(folder + "/png");
  return 0;
}
