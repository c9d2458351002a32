// Hostile and broken input from outside: texture files cut short or with
// odd headers, files that cannot be read, scene texts at the edges of the
// reader's rules, and the command line under failing writes, closed streams
// and a stdin that never delivers. Each case states its outcome.
#include <grp.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene/scene.h"
#include "scene/scene_file.h"
#include "base/fault.h"
#include "support.h"
#include "texture/load_texture.h"

namespace orbeline {
namespace {

namespace fs = std::filesystem;
using namespace test;

constexpr int16_t unwritten = -7;
constexpr uid_t nobody = 65534;

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// ---- Texture files ---------------------------------------------------------

// A PCX file: the header fields the loader reads, the encoded data, and the
// 256-colour palette block (marker 12, then 768 bytes).
struct PcxFile {
  int16_t xMin = 0, yMin = 0, xMax = 3, yMax = 2, bytesPerLine = 4;
  std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xC1, 0xC5, 13};
  std::vector<uint8_t> palette = std::vector<uint8_t>(768, 0x21);

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out(128, 0);
    out[0] = 10, out[1] = 5, out[2] = 1, out[3] = 8, out[65] = 1;
    auto word = [&](int at, int16_t v) {
      out[at] = uint8_t(uint16_t(v) & 0xFF);
      out[at + 1] = uint8_t(uint16_t(v) >> 8);
    };
    word(4, xMin), word(6, yMin), word(8, xMax), word(10, yMax), word(66, bytesPerLine);
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(12);
    out.insert(out.end(), palette.begin(), palette.end());
    return out;
  }
};

// What one LoadTexture call did: its outcome, message and both slots after it.
struct Outcome {
  enum Kind { loaded, rejected, fault } kind = loaded;
  std::string message;
  std::vector<int16_t> texels;

  bool Untouched() const {
    return std::all_of(texels.begin(), texels.end(), [](int16_t t) { return t == unwritten; });
  }
  int16_t At(int column, int row) const { return texels[row * textureSize + column]; }  // slot 0
};

Outcome Load(const std::string& path) {
  auto textures = std::make_unique<Textures>();
  std::fill(&textures->texels[0][0][0], &textures->texels[0][0][0] + textureSlots * textureSize * textureSize,
            unwritten);
  Outcome o;
  try {
    LoadTexture(path, 0, *textures);
  } catch (const Rejected& e) {
    o = {Outcome::rejected, e.what(), {}};
  } catch (const Fault& e) {
    o = {Outcome::fault, std::string(e.what()) + " (" + e.where + ")", {}};
  }
  o.texels.assign(&textures->texels[0][0][0], &textures->texels[0][0][0] + textureSlots * textureSize * textureSize);
  return o;
}

// A file cut at every length from 0 to its whole size: each outcome is the
// one the checks give in their order (header bytes past the end read as 0),
// the same on a second load, and any failure writes nothing.
TEST(BadPcx, CutAtEveryLength) {
  TempFolder folder;
  const std::string path = folder / "cut.pcx";
  PcxFile pcx;
  pcx.data.push_back(12);  // a marker byte 769 bytes before the end of one cut
  const std::vector<uint8_t> whole = pcx.Bytes();
  int loadedShort = 0;
  for (size_t length = 0; length <= whole.size(); ++length) {
    WriteBytes(path, std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(length)));
    const Outcome o = Load(path), again = Load(path);
    SCOPED_TRACE("length " + std::to_string(length) + ": " + o.message);
    EXPECT_EQ(again.kind, o.kind);
    EXPECT_EQ(again.message, o.message);
    EXPECT_EQ(again.texels, o.texels);
    const char* check = length == 0 ? "empty file" : length == 1 ? "version" : length == 2 ? "encoding"
                      : length <= 65 ? "plane" : length <= 768 ? nullptr
                      : whole[length - 769] != 12 ? "palette" : nullptr;
    if (check) {
      ASSERT_EQ(o.kind, Outcome::rejected);
      EXPECT_EQ(o.message.rfind(path + ": ", 0), 0u);
      EXPECT_NE(o.message.find(check), std::string::npos);
      EXPECT_TRUE(o.Untouched());
    } else if (length <= 768) {
      ASSERT_EQ(o.kind, Outcome::fault);
      EXPECT_EQ(o.message, "Bad record number (reading " + path + ")");
      EXPECT_TRUE(o.Untouched());
    } else {
      ASSERT_EQ(o.kind, Outcome::loaded);
      loadedShort += length < whole.size();
    }
  }
  EXPECT_EQ(loadedShort, 1);
  // The whole file: 1..11, a run of one 0xC5, then 13 and 12 on row 3.
  const Outcome o = Load(path);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(o.At(i % 4, i / 4), i < 11 ? i + 1 : 0xC5) << i;
  EXPECT_EQ(o.At(0, 3), 13);
  EXPECT_EQ(o.At(1, 3), unwritten);
}

// Headers that pass the checks with odd sizes and line lengths decode the 14
// bytes 1..13 (one of them a run) as the counters say, and write nowhere else.
TEST(BadPcx, OddSizesAndLineLengths) {
  TempFolder folder;
  struct Texel {
    int column, row, value;
  };
  std::vector<Texel> column0, row0;
  for (int i = 0; i < 13; ++i) column0.push_back({0, i, i + 1});  // a new row for every byte
  for (int i = 0; i < 4; ++i) row0.push_back({i, 0, i + 1});       // the rest is past imageWidth
  const struct {
    const char* what;
    std::function<void(PcxFile&)> change;
    std::vector<Texel> written;
  } cases[] = {
      {"bytesPerLine 0", [](PcxFile& p) { p.bytesPerLine = 0; }, column0},
      {"bytesPerLine -1", [](PcxFile& p) { p.bytesPerLine = -1; }, column0},
      {"bytesPerLine -32768", [](PcxFile& p) { p.bytesPerLine = -32768; }, column0},
      {"bytesPerLine 32767", [](PcxFile& p) { p.bytesPerLine = 32767; }, row0},
      {"bytesPerLine 2, below the width", [](PcxFile& p) { p.bytesPerLine = 2; },
       {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}, {1, 1, 4}, {0, 2, 5}, {1, 2, 6}, {0, 3, 7}, {1, 3, 8}, {0, 4, 9},
        {1, 4, 10}, {0, 5, 11}, {1, 5, 12}, {0, 6, 13}}},
      {"xMax < xMin and yMax < yMin: a positive total, no column below the width",
       [](PcxFile& p) { p.xMin = 3, p.xMax = 0, p.yMin = 2, p.yMax = 0; }, {}},
      {"yMax < yMin: a negative total", [](PcxFile& p) { p.yMin = 5, p.yMax = 0; }, {}},
      {"a width of 65536 wraps to 0", [](PcxFile& p) { p.xMin = -32768, p.xMax = 32767; }, {}},
      {"a height of 65535 wraps to -1", [](PcxFile& p) { p.yMin = -32768, p.yMax = 32766; }, {}},
      {"negative bounds, an ordinary width", [](PcxFile& p) { p.xMin = -100, p.xMax = -97, p.yMin = -9, p.yMax = -7; },
       {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 0, 4}, {0, 1, 5}, {1, 1, 6}, {2, 1, 7}, {3, 1, 8},
        {0, 2, 9}, {1, 2, 10}, {2, 2, 11}, {3, 2, 12}, {0, 3, 13}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PcxFile pcx;
    pcx.data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xC1, 12, 13, 0xC0, 0xC0};
    c.change(pcx);
    WriteBytes(folder / "odd.pcx", pcx.Bytes());
    const Outcome o = Load(folder / "odd.pcx");
    ASSERT_EQ(o.kind, Outcome::loaded) << o.message;
    std::vector<int16_t> expected(o.texels.size(), unwritten);
    for (const Texel& t : c.written) expected[t.row * textureSize + t.column] = int16_t(t.value);
    EXPECT_EQ(o.texels, expected);
  }
}

// Data that run into the palette block and off the end of the file: a run
// whose code or value is the file's last byte places zeros for what is
// missing, and decoding stops at the total.
TEST(BadPcx, RunsThatEndTheFile) {
  TempFolder folder;
  const struct {
    const char* what;
    std::vector<uint8_t> lastBytes;  // the palette block's last bytes
    std::vector<int16_t> decoded;    // what they decode to
  } cases[] = {
      {"the last byte is a run code", {0xFF}, std::vector<int16_t>(63, 0)},
      {"the last byte is a run's value", {0xC2, 9}, {9, 9}},
      {"a run of 0 at the end", {0xC0, 0x44}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PcxFile pcx;
    pcx.xMax = 127, pcx.yMax = 7, pcx.bytesPerLine = 128;  // 1024 pixels, from 128-byte lines
    pcx.data.clear();
    pcx.palette.assign(768 - c.lastBytes.size(), 5);
    pcx.palette.insert(pcx.palette.end(), c.lastBytes.begin(), c.lastBytes.end());
    WriteBytes(folder / "runs.pcx", pcx.Bytes());
    const Outcome o = Load(folder / "runs.pcx");
    ASSERT_EQ(o.kind, Outcome::loaded) << o.message;
    std::vector<int16_t> expected = {12};  // the marker is the first code
    expected.insert(expected.end(), 768 - c.lastBytes.size(), 5);
    expected.insert(expected.end(), c.decoded.begin(), c.decoded.end());
    expected.resize(1025, 0);  // zeros past the end, one code past the total
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(o.At(int(i % 128), int(i / 128)), expected[i]) << i;
    }
    EXPECT_EQ(o.At(1, 8), unwritten);
  }
}

// The marker must be the byte 769 bytes before the end, and 12.
TEST(BadPcx, PaletteMarkerPlaces) {
  TempFolder folder;
  const std::string path = folder / "marker.pcx";
  const std::vector<uint8_t> good = PcxFile().Bytes();
  std::vector<uint8_t> late = good, early = good, wrongValue = good;
  late.pop_back();                       // a palette block one byte short
  early.push_back(0x21);                 // a byte after the palette block
  wrongValue[good.size() - 769] = 13;
  PcxFile noData;
  noData.data.clear();
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    bool loads;
  } cases[] = {
      {"one byte late", late, false},
      {"one byte early", early, false},
      {"13 in its place", wrongValue, false},
      {"right after the header, no data", noData.Bytes(), true},
  };
  for (const auto& c : cases) {
    WriteBytes(path, c.bytes);
    const Outcome o = Load(path);
    if (c.loads) {
      EXPECT_EQ(o.kind, Outcome::loaded) << c.what << ": " << o.message;
      EXPECT_EQ(o.At(0, 0), 12) << c.what;  // the marker, decoded as data
    } else {
      EXPECT_EQ(o.kind, Outcome::rejected) << c.what;
      EXPECT_EQ(o.message, path + ": no 256-colour palette block at the end (marker byte " +
                               std::to_string(c.bytes[c.bytes.size() - 769]) + ", 12 is needed)")
          << c.what;
      EXPECT_TRUE(o.Untouched()) << c.what;
    }
  }
}

// A file that fails the first check says what it is when it can tell: empty,
// or a picture in another format (by its first bytes), which the texture
// tool converts; the check and its outcome are those of any other file.
TEST(BadPcx, OtherFormatsAreNamed) {
  TempFolder folder;
  const std::string path = folder / "map.pcx";
  const std::string png = "looks like a PNG image, not a PCX file; convert it with orbeline-texture";
  auto other = [](const char* format) {
    return std::string("looks like a ") + format +
           " image, not a PCX file; save it as PNG and convert that with orbeline-texture";
  };
  const struct {
    const char* what;
    std::string bytes, message;
  } cases[] = {
      {"empty", "", "empty file, not a PCX image"},
      {"PNG", "\x89PNG\r\n\x1A\n" + std::string(200, '\0'), png},
      {"PNG, cut after its signature", "\x89PNG\r\n\x1A\n", png},
      {"PNG, cut inside its signature", "\x89PNG\r\n", "not a PCX file (manufacturer byte 137, 10 is needed)"},
      {"JPEG", "\xFF\xD8\xFF\xE0" + std::string(200, 'j'), other("JPEG")},
      {"GIF87a", "GIF87a" + std::string(200, 'g'), other("GIF")},
      {"GIF89a", "GIF89a" + std::string(200, 'g'), other("GIF")},
      {"BMP", std::string("BM\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00", 14) + std::string(56, 'b'),
       other("BMP")},
      {"text that starts with BM", "BMX 1200 parts list\n", "not a PCX file (manufacturer byte 66, 10 is needed)"},
  };
  for (const auto& c : cases) {
    WriteBytes(path, std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
    const Outcome o = Load(path);
    EXPECT_EQ(o.kind, Outcome::rejected) << c.what;
    EXPECT_EQ(o.message, path + ": " + c.message) << c.what;
    EXPECT_TRUE(o.Untouched()) << c.what;
  }
}

// Runs body in a child process as the user nobody (when running as root, who
// may read anything) and returns what it printed; nullopt when the child
// cannot take that user.
std::optional<std::string> AsAnotherUser(const std::function<std::string()>& body) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(77);
    const std::string text = body();
    (void)!write(out[1], text.data(), text.size());
    _exit(0);
  }
  close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

// Files that cannot be opened: a Fault naming the file, at once (a FIFO is
// never opened, so nothing waits for a writer), and no texel written.
TEST(BadPcx, FilesThatCannotBeOpened) {
  TempFolder folder;
  fs::permissions(folder.path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  WriteBytes(folder / "good.pcx", PcxFile().Bytes());
  fs::create_directory(folder / "map.pcx");
  ASSERT_EQ(mkfifo((folder / "fifo.pcx").c_str(), 0644), 0);
  fs::create_symlink(folder / "absent.pcx", folder / "dangling.pcx");
  fs::copy_file(folder / "good.pcx", folder / "unreadable.pcx");
  fs::permissions(folder / "unreadable.pcx", fs::perms::none);
  fs::create_directory(folder / "locked");
  fs::copy_file(folder / "good.pcx", folder / "locked/good.pcx");
  fs::permissions(folder / "locked", fs::perms::none);
  const struct {
    std::string name, fault;
  } cases[] = {
      {"map.pcx", "Not a regular file"},
      {"fifo.pcx", "Not a regular file"},
      {"dangling.pcx", "File not found"},
      {"good.pcx/inside.pcx", "File not found"},
      {"", "File not found"},
      {"unreadable.pcx", "Permission denied"},
      {"locked/good.pcx", "Permission denied"},
  };
  for (const auto& c : cases) {
    const std::string path = c.name.empty() ? "" : folder / c.name;
    alarm(20);  // a load that waits ends the test run
    const std::optional<std::string> seen = AsAnotherUser([&] {
      const Outcome o = Load(path);
      const char* kinds[] = {"loaded", "rejected", "fault"};
      return kinds[o.kind] + (": " + o.message) + (o.Untouched() ? "" : " (texels written)");
    });
    alarm(0);
    if (!seen) GTEST_SKIP() << "cannot run as another user";
    EXPECT_EQ(*seen, "fault: " + c.fault + " (opening " + path + ")") << c.name;
  }
  fs::permissions(folder / "locked", fs::perms::owner_all);
}

// ---- The texture tool's input ---------------------------------------------

// Inputs that are no regular file are refused at once (a FIFO or a device
// would block or never end), and a picture too large for the memory there
// is ends with a message, not an abort.
TEST(BadTextureToolInput, FifosDevicesAndTooLittleMemory) {
  TempFolder folder;
  ASSERT_EQ(mkfifo((folder / "fifo.png").c_str(), 0644), 0);
  for (const std::string& in : {folder / "fifo.png", std::string("/dev/zero")}) {
    Child child = Start({TEXTURE_CONVERTER, in, folder / "out.pcx"}, folder.path);
    EXPECT_EQ(child.Wait(20), 1) << in;
    EXPECT_EQ(ReadFile(child.err), "orbeline-texture: " + in + ": is not a regular file\n");
  }
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's shadow memory needs more address space than the limit
  // 8000 x 8000 grey pixels: 192 MB as RGB, against a 150 MB address space.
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
  Child child = Start({"/usr/bin/prlimit", "--as=150000000", TEXTURE_CONVERTER, folder / "large.png", folder / "out.pcx"},
                      folder.path);
  EXPECT_EQ(child.Wait(30), 1);
  EXPECT_EQ(ReadFile(child.err), "orbeline-texture: " + folder / "large.png" + ": out of memory\n");
#endif
  EXPECT_FALSE(fs::exists(folder / "out.pcx"));
}

// ---- Scene texts -----------------------------------------------------------

const std::string goodScene = R"({"spheres": [
  {"centre": [160, 100, 80], "radius": 50, "spin": 3, "texture": 1},
  {"centre": [-100.5, 0.25, 180], "radius": 30, "spin": 0, "texture": -1},
  {"centre": [500, 400, 280], "radius": 120, "spin": 126, "texture": 0}
]})";

std::string Scene0(const std::string& from, const std::string& to) {
  std::string text = goodScene;
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Spellings at the edges of JSON and of the reader's fields: rejected with
// the file and the field or the problem named.
TEST(BadSceneText, Rejected) {
  const std::string deep7 = "[[[[[[[0]]]]]]]", deep8 = "[[[[[[[[0]]]]]]]]";
  const struct {
    std::string what, text, message;
  } cases[] = {
      {"nan", Scene0("160", "nan"), "not valid JSON"},
      {"-NaN", Scene0("160", "-NaN"), "not valid JSON"},
      {"inf", Scene0("160", "inf"), "not valid JSON"},
      {"-Infinity", Scene0("\"radius\": 50", "\"radius\": -Infinity"), "not valid JSON"},
      {"infinity", Scene0("160", "infinity"), "not valid JSON"},
      {"a plus sign", Scene0("160", "+160"), "not valid JSON"},
      {"a leading zero", Scene0("160", "0160"), "not valid JSON"},
      {"no digit before the point", Scene0("0.25", ".25"), "not valid JSON"},
      {"no digit after the point", Scene0("160", "160."), "not valid JSON"},
      {"hexadecimal", Scene0("160", "0xA0"), "not valid JSON"},
      {"no exponent digits", Scene0("160", "16e"), "not valid JSON"},
      {"1e999, beyond the double range", Scene0("160", "1e999"),
       "spheres[0].centre[0]: must be a finite number within the float range"},
      {"-1e999", Scene0("100", "-1e999"), "spheres[0].centre[1]: must be a finite number"},
      {"1e999 in the last sphere", Scene0("\"radius\": 120", "\"radius\": 1e999"), "spheres[2].radius: must be a finite"},
      {"1e999 as the whole text", "1e999", "a number is out of range (at byte 5)"},
      {"just above the float range", Scene0("160", "3.4028236e38"), "spheres[0].centre[0]: must be a finite number"},
      {"radius 1e-999 (0 as a float)", Scene0("\"radius\": 50", "\"radius\": 1e-999"),
       "spheres[0].radius: must be greater than 0"},
      {"radius -0", Scene0("\"radius\": 50", "\"radius\": -0"), "spheres[0].radius: must be greater than 0"},
      {"spin beyond 64 bits", Scene0("\"spin\": 3", "\"spin\": 18446744073709551616"), "spheres[0].spin: must be a whole"},
      {"spin 1e300", Scene0("\"spin\": 3", "\"spin\": 1e300"), "spheres[0].spin: must be a finite"},
      {"spin 126.5", Scene0("\"spin\": 3", "\"spin\": 126.5"), "spheres[0].spin: must be a whole"},
      {"texture -0.5", Scene0("\"texture\": 1", "\"texture\": -0.5"), "spheres[0].texture: must be a whole"},
      {"texture true", Scene0("\"texture\": 1", "\"texture\": true"), "spheres[0].texture: must be a number"},
      {"text after the document", goodScene + " x", "not valid JSON"},
      {"two documents", goodScene + goodScene, "not valid JSON"},
      {"a trailing comma", Scene0("\n]}", ",\n]}"), "not valid JSON"},
      {"a comment", "// scene\n" + goodScene, "not valid JSON"},
      {"single quotes", Scene0("\"spheres\"", "'spheres'"), "not valid JSON"},
      {"a NUL byte", Scene0("160,", std::string("160,\0", 5)), "not valid JSON"},
      {"bytes that are not UTF-8 in a key", Scene0("\"spin\"", "\"sp\xFFin\""), "not valid JSON"},
      {"a control character in a key", Scene0("\"spin\"", "\"sp\tin\""), "not valid JSON"},
      {"whitespace only", " \n\t ", "not valid JSON"},
      {"a number", "3", "must be an object"},
      {"null", "null", "must be an object"},
      {"a key that differs in case", Scene0("\"radius\": 50", "\"Radius\": 50"), "spheres[0].Radius: is not a known field"},
      {"a misspelt key", Scene0("\"centre\"", "\"center\""),
       "spheres[0].center: is not a known field (the fields here are centre, radius, spin, texture)"},
      {"a misspelt top-level key", Scene0("\"spheres\"", "\"sphere\""),
       "sphere: is not a known field (the fields here are spheres, pace, time)"},
      {"a pace that is a number", Scene0("{\"spheres\"", "{\"pace\": 486, \"spheres\""), "pace: must be a text"},
      {"a time that is text", Scene0("{\"spheres\"", "{\"time\": \"1.5\", \"spheres\""), "time: must be a number"},
      {"nested 8 deep, the limit", Scene0("{\"spheres\"", "{\"x\": " + deep7 + ", \"spheres\""), "x: is not a known field"},
      {"nested 9 deep", Scene0("{\"spheres\"", "{\"x\": " + deep8 + ", \"spheres\""), "nested too deeply"},
      {"the largest float as a centre", Scene0("160", "3.4028234e38"), "spheres[0]: lies too far away"},
      {"a sphere that is a list", Scene0(R"({"centre": [160, 100, 80], "radius": 50, "spin": 3, "texture": 1})", "[1]"),
       "spheres[0]: must be an object"},
  };
  for (const auto& c : cases) {
    Scene scene{};
    try {
      ParseSceneFile(c.text, "edge.json", scene);
      ADD_FAILURE() << c.what << ": read";
    } catch (const Rejected& e) {
      EXPECT_EQ(std::string(e.what()).rfind("edge.json: ", 0), 0u) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

// Spellings that are good JSON for good values read as those values.
TEST(BadSceneText, AcceptedSpellings) {
  const struct {
    std::string what, text;
    std::function<bool(const Sphere&)> check;
  } cases[] = {
      {"a UTF-8 byte-order mark", "\xEF\xBB\xBF" + goodScene, [](const Sphere& s) { return s.radius == 50; }},
      {"an escaped key", Scene0("\"spheres\"", "\"\\u0073pheres\""), [](const Sphere& s) { return s.radius == 50; }},
      {"spin 1.26e2", Scene0("\"spin\": 3", "\"spin\": 1.26e2"), [](const Sphere& s) { return s.spin == 126; }},
      {"spin 126.0", Scene0("\"spin\": 3", "\"spin\": 126.0"), [](const Sphere& s) { return s.spin == 126; }},
      {"texture -0", Scene0("\"texture\": 1", "\"texture\": -0"), [](const Sphere& s) { return s.texture == 0; }},
      {"a centre of 1e-999, 0 as a float", Scene0("160", "1e-999"), [](const Sphere& s) { return s.centre.x == 0; }},
      {"the smallest float radius", Scene0("\"radius\": 50", "\"radius\": 1e-45"),
       [](const Sphere& s) { return s.radius > 0 && s.radiusSq == 0; }},
      {"a long run of digits", Scene0("160", "160." + std::string(5000, '0') + "1"),
       [](const Sphere& s) { return s.centre.x == 160; }},
  };
  for (const auto& c : cases) {
    Scene scene{};
    try {
      ParseSceneFile(c.text, "edge.json", scene);
      EXPECT_TRUE(c.check(scene.spheres[0])) << c.what;
    } catch (const Rejected& e) {
      ADD_FAILURE() << c.what << ": " << e.what();
    }
  }
}

// ---- The command line ------------------------------------------------------

const char* const setpriv = "/usr/bin/setpriv";

struct Folder : TempFolder {
  Folder() {
    // Others may enter and read, so that a run as another user can.
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    for (const char* map : {"jupiter2.pcx", "earth2.pcx"}) {
      CopyFile(std::string(GOLDEN_DIR "/") + map, *this / map);
      fs::permissions(*this / map, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
  }
};

struct RunResult {
  int status;
  std::string out, err;
  int Lines() const { return int(std::count(err.begin(), err.end(), '\n')); }
};

RunResult Orbeline(const std::string& folder, std::vector<std::string> args, const std::vector<std::string>& prefix = {},
                   const std::string& binary = ORBELINE_BINARY) {
  args.insert(args.begin(), binary);
  args.insert(args.begin(), prefix.begin(), prefix.end());
  Child child = Start(args, folder);
  const int status = child.Wait(30);
  return {status, ReadFile(child.out), ReadFile(child.err)};
}

// orbeline through the shell: script gets the binary as "$0", the arguments
// as "$@".
RunResult Shell(const std::string& folder, const std::string& script, const std::vector<std::string>& args,
                const std::vector<std::string>& env = {}) {
  std::vector<std::string> argv = {"/bin/sh", "-c", script, ORBELINE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  Child child = Start(argv, folder, env);
  const int status = child.Wait(30);
  return {status, ReadFile(child.out), ReadFile(child.err)};
}

// Every file under path, with the folders.
std::vector<std::string> Tree(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(path)) {
    const std::string name = fs::relative(e.path(), path).string();
    if (name.rfind(".child-", 0) != 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool AnyTemporary(const std::string& path) {
  for (const std::string& name : Tree(path)) {
    if (name.find(".tmp-") != std::string::npos) return true;
  }
  return false;
}

// Usage errors: one line, status 2, and nothing made.
TEST(BadCommandLine, UsageErrorsMakeNothing) {
  Folder folder;
  const std::vector<std::string> before = Tree(folder.path);
  const std::vector<std::string> cases[] = {
      {"--frames", "1", "--output"},
      {"--frames", "", "--output", "o"},
      {"--frames", "99999999999999999999", "--output", "o"},
      {"--frames", "1e3", "--output", "o"},
      {"--frames", "1", "--output", ""},
      {"--frames", "1", "--output", "o", "--bogus"},
      {"--frames", "1", "--output", "o", "--seed", "nan"},
      {"--frames", "1", "--output", "o", "--seed", "inf"},
      {"--frames", "1", "--output", "o", "--seed", "1e999"},
      {"--frames", "1", "--output", "o", "--threads", "1025"},
      {"--scene", "s.json", "--frames", "1", "--output", "o"},
      {"--bench", "--output", "o"},
      {"--terminal", "--frames", "1", "--output", "o"},
      {"--output", "o"},
  };
  for (const auto& args : cases) {
    const RunResult run = Orbeline(folder.path, args);
    std::string shown;
    for (const std::string& a : args) shown += " '" + a + "'";
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_EQ(run.Lines(), 1) << shown << "\n" << run.err;
    EXPECT_NE(run.err.find("(try --help)"), std::string::npos) << shown << "\n" << run.err;
    EXPECT_EQ(Tree(folder.path), before) << shown;
  }
}

// Runtime errors: one line naming the file, status 1, and no file half
// written: what is there is whole, no temporary file is left.
TEST(BadCommandLine, RuntimeErrorsNameTheFile) {
  Folder folder;
  WriteText(folder / "good.json", goodScene);
  // Exactly 1 MiB reads; one byte more is refused before reading.
  std::string padded = goodScene + std::string((1 << 20) - goodScene.size(), ' ');
  WriteText(folder / "1mib.json", padded);
  WriteText(folder / "over.json", padded + " ");
  WriteText(folder / "huge.json", "");
  ASSERT_EQ(truncate((folder / "huge.json").c_str(), 100 << 20), 0);
  fs::create_directory(folder / "scenes");
  fs::create_directory(folder / "taken");
  ASSERT_EQ(mkfifo((folder / "fifo.json").c_str(), 0644), 0);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--scene", "huge.json", "--output", "x.png"}, "huge.json: larger than 1 MiB, not a scene file"},
      {{"--scene", "over.json", "--output", "x.png"}, "over.json: larger than 1 MiB"},
      {{"--scene", "scenes", "--output", "x.png"}, "opening scenes: Not a regular file"},
      {{"--scene", "fifo.json", "--output", "x.png"}, "opening fifo.json: Not a regular file"},
      {{"--scene", "good.json", "--output", "taken"}, "writing taken: "},
      {{"--scene", "good.json", "--output", "no/x.png"}, "writing no/x.png: No such file"},
      {{"--frames", "1", "--output", "/proc/orbeline-frames"}, "creating /proc/orbeline-frames: "},
  };
  for (const auto& c : cases) {
    const RunResult run = Orbeline(folder.path, c.args);
    EXPECT_EQ(run.status, 1) << c.args[1];
    EXPECT_EQ(run.Lines(), 1) << c.args[1] << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args[1] << "\n" << run.err;
  }
  EXPECT_FALSE(fs::exists(folder / "x.png"));
  EXPECT_TRUE(fs::is_empty(folder / "taken"));
  EXPECT_FALSE(AnyTemporary(folder.path));

  const RunResult big = Orbeline(folder.path, {"--scene", "1mib.json", "--output", "x.png"});
  EXPECT_EQ(big.status, 0) << big.err;
  EXPECT_EQ(ReadPng(folder / "x.png").width, 320);
}

// A write that fails part way through a run: the frames before it stay
// whole, the one that failed is not there, nothing temporary is left.
TEST(BadCommandLine, FailingWritesLeaveWholeFilesOnly) {
  Folder folder;
  // A folder in the second frame's place: the run is refused before the first
  // frame, so nothing is written beside it.
  fs::create_directories(folder / "clash/frame-0002.png");
  const RunResult clash = Orbeline(folder.path, {"--frames", "3", "--seed", "4", "--output", "clash"});
  EXPECT_EQ(clash.status, 1);
  EXPECT_EQ(clash.err, "orbeline: writing frames to clash: already holds frame-* files; give a new or empty folder\n");
  EXPECT_EQ(Tree(folder / "clash"), (std::vector<std::string>{"frame-0002.png"}));

  // A file-size limit below one picture: the write fails, it does not end the run.
  const RunResult limited = Orbeline(folder.path, {"--frames", "2", "--output", "limited"}, {"/usr/bin/prlimit", "--fsize=5000"});
  EXPECT_EQ(limited.status, 1);
  EXPECT_EQ(limited.err, "orbeline: writing limited/frame-0001.png: File too large\n");
  EXPECT_TRUE(fs::is_empty(folder / "limited"));

  // A folder that may not be written: its owner's rights do not reach
  // another user, so as root the run is made as nobody.
  fs::create_directory(folder / "readonly");
  fs::permissions(folder / "readonly", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
  std::vector<std::string> user;
  std::string binary = ORBELINE_BINARY;
  if (geteuid() == 0) {
    if (access(setpriv, X_OK) != 0) GTEST_SKIP() << "no setpriv to run as another user";
    user = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
    // The build folder may lie where nobody cannot reach it (a 0700 home).
    binary = folder / "orbeline";
    fs::copy_file(ORBELINE_BINARY, binary);
    fs::permissions(binary, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  } else {
    fs::permissions(folder / "readonly", fs::perms::owner_write, fs::perm_options::remove);
  }
  const RunResult readonly = Orbeline(folder.path, {"--frames", "1", "--output", "readonly"}, user, binary);
  EXPECT_EQ(readonly.status, 1);
  EXPECT_EQ(readonly.err, "orbeline: writing readonly/frame-0001.png: Permission denied\n");
  EXPECT_TRUE(fs::is_empty(folder / "readonly"));

  // A texture map that may not be read.
  fs::create_directory(folder / "open");
  fs::permissions(folder / "open", fs::perms::all);
  fs::permissions(folder / "earth2.pcx", fs::perms::none);
  const RunResult unreadable = Orbeline(folder.path, {"--frames", "1", "--output", "open/frames"}, user, binary);
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_EQ(unreadable.err, "orbeline: opening earth2.pcx: Permission denied\n");
  EXPECT_FALSE(fs::exists(folder / "open/frames"));  // a failed start makes no folder
}

// Texture maps that are missing or rejected end a headless run with one line.
// A missing map names the folder searched (FOLDER below); in a folder that
// holds the maps in assets/, as a source checkout does, a second line says so.
TEST(BadCommandLine, BadTextureMaps) {
  const std::string hint =
      "orbeline: the texture maps are in assets/: run orbeline there (cd assets), or use 'make run'\n";
  const struct {
    const char* what;
    std::function<void(const Folder&)> change;
    std::string message;
  } cases[] = {
      {"missing", [](const Folder& f) { fs::remove(f / "earth2.pcx"); },
       "orbeline: looking for earth2.pcx in FOLDER: File not found\n"},
      {"in a checkout's root",
       [](const Folder& f) {
         fs::create_directory(f / "assets");
         for (const char* map : {"jupiter2.pcx", "earth2.pcx"}) fs::rename(f / map, f / "assets/" + map);
       },
       "orbeline: looking for jupiter2.pcx in FOLDER: File not found\n" + hint},
      {"an assets folder without the maps",
       [](const Folder& f) {
         fs::create_directory(f / "assets");
         fs::remove(f / "earth2.pcx");
       },
       "orbeline: looking for earth2.pcx in FOLDER: File not found\n"},
      {"text",
       [](const Folder& f) {
         fs::remove(f / "jupiter2.pcx");
         WriteText(f / "jupiter2.pcx", "hello\n");
       },
       "orbeline: jupiter2.pcx: not a PCX file (manufacturer byte 104, 10 is needed)\n"},
      {"a folder",
       [](const Folder& f) {
         fs::remove(f / "jupiter2.pcx");
         fs::create_directory(f / "jupiter2.pcx");
       },
       "orbeline: opening jupiter2.pcx: Not a regular file\n"},
      {"too short for the palette block",
       [](const Folder& f) {
         fs::remove(f / "earth2.pcx");
         std::vector<uint8_t> bytes = PcxFile().Bytes();
         bytes.resize(700);
         WriteBytes(f / "earth2.pcx", bytes);
       },
       "orbeline: reading earth2.pcx: Bad record number\n"},
  };
  for (const auto& c : cases) {
    Folder folder;
    c.change(folder);
    const RunResult run = Orbeline(folder.path, {"--frames", "1", "--output", "o"});
    std::string message = c.message;
    if (const size_t at = message.find("FOLDER"); at != std::string::npos) {
      message.replace(at, 6, MapFoldersTried(folder.path));
    }
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, message) << c.what;
    EXPECT_FALSE(fs::exists(folder / "o")) << c.what;
  }
}

#ifndef __SANITIZE_ADDRESS__  // the sanitizer's shadow memory needs more address space than the limits
// Address-space limits from too small to start to enough: every run either
// renders or ends with status 1 and a message that names the lack of
// memory; none is ended by a signal (an abort from an exception that
// nobody catches, say). The smallest limits stop the dynamic loader, before
// the program runs (status 127).
TEST(BadCommandLine, TooLittleMemory) {
  Folder folder;
  int rendered = 0, refused = 0;
  for (int megabytes = 16; megabytes <= 160; megabytes += 4) {
    const std::string limit = "--as=" + std::to_string(megabytes << 20);
    const RunResult run =
        Orbeline(folder.path, {"--frames", "1", "--threads", "8", "--output", "out" + std::to_string(megabytes)},
                 {"/usr/bin/prlimit", limit});
    SCOPED_TRACE(std::to_string(megabytes) + " MiB: status " + std::to_string(run.status) + ", " + run.err);
    ASSERT_TRUE(run.status == 0 || run.status == 1 || run.status == 127);
    if (run.status == 1) {
      EXPECT_TRUE(run.err.find("Out of memory") != std::string::npos ||
                  run.err.find("Cannot allocate memory") != std::string::npos);
      ++refused;
    }
    rendered += run.status == 0;
  }
  EXPECT_GT(refused, 0) << "no limit was too small";
  EXPECT_GT(rendered, 0) << "no limit was large enough";
}
#endif

// Closed and broken standard streams, and a stdin that never delivers:
// nothing waits, nothing crashes, the pictures are whole.
TEST(BadCommandLine, ClosedStreamsAndNoTerminal) {
  Folder folder;
  const std::vector<std::string> frames = {"--frames", "3", "--seed", "2", "--output"};
  auto args = [&](const std::string& out) {
    std::vector<std::string> a = frames;
    a.push_back(out);
    return a;
  };

  const RunResult closed = Shell(folder.path, "exec \"$0\" \"$@\" >&-", args("closed"));
  EXPECT_EQ(closed.status, 0) << closed.err;
  EXPECT_EQ(closed.err, "");

  const RunResult broken = Shell(folder.path, "{ \"$0\" \"$@\"; echo $? >status; } | head -c1 >/dev/null", args("broken"));
  EXPECT_EQ(broken.status, 0);
  EXPECT_EQ(ReadFile(folder / "status"), "0\n") << broken.err;

  // stdin: a FIFO with a writer (the run itself holds it) that never writes.
  ASSERT_EQ(mkfifo((folder / "in.fifo").c_str(), 0600), 0);
  const std::string silentStdin = "exec 3<>in.fifo; exec \"$0\" \"$@\" <in.fifo";
  const RunResult waiting = Shell(folder.path, silentStdin, args("waiting"));
  EXPECT_EQ(waiting.status, 0) << "a run read from stdin or waited on it";

  for (const char* out : {"closed", "broken", "waiting"}) {
    for (int n = 1; n <= 3; ++n) {
      EXPECT_EQ(ReadPng(folder / out + "/frame-000" + std::to_string(n) + ".png").width, 320) << out << " " << n;
    }
  }

  // The benchmark's summary is all it makes: when it cannot be written,
  // that is an error.
  const RunResult bench = Shell(folder.path, "exec \"$0\" \"$@\" >&-", {"--bench", "--frames", "1"});
  EXPECT_EQ(bench.status, 1);
  EXPECT_EQ(bench.Lines(), 1) << bench.err;
  EXPECT_NE(bench.err.find("standard output"), std::string::npos) << bench.err;

  fs::remove(folder / "earth2.pcx");
  const RunResult missing = Shell(folder.path, silentStdin, args("missing"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "orbeline: looking for earth2.pcx in " + MapFoldersTried(folder.path) + ": File not found\n");

  // The terminal front needs a terminal to draw on; with no display and no
  // terminal the demo says so and ends.
  const RunResult terminal = Shell(folder.path, silentStdin, {"--terminal"});
  EXPECT_EQ(terminal.status, 2);
  EXPECT_NE(terminal.err.find("standard output is not one"), std::string::npos) << terminal.err;
  EXPECT_EQ(terminal.out, "");
  const RunResult noDisplay = Shell(folder.path, silentStdin, {}, {"DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(noDisplay.status, 1);
  EXPECT_NE(noDisplay.err.find("no display could be opened"), std::string::npos) << noDisplay.err;
}

}  // namespace
}  // namespace orbeline
