// The PCX texture loader on small files built here, good, odd and broken:
// files cut short, odd headers, other formats, files that cannot be opened;
// and the byte reader under it. Each case states its outcome.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_file.h"
#include "base/fault.h"
#include "pcx_file.h"
#include "support.h"
#include "texture/load_texture.h"

namespace orbeline {
namespace {

namespace fs = std::filesystem;
using test::PcxFile;
using test::TempFolder;

constexpr int16_t unwritten = -7;  // a texel the loader has not touched
constexpr uid_t nobody = 65534;

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// What one LoadTexture call did: its outcome, message and both slots after it.
struct Outcome {
  enum Kind { loaded, rejected, fault } kind = loaded;
  std::string message;  // a Fault's: "what (where)"
  std::vector<int16_t> texels;

  bool Untouched() const {
    return std::all_of(texels.begin(), texels.end(), [](int16_t t) { return t == unwritten; });
  }
  int16_t At(int column, int row, int slot = 0) const {
    return texels[size_t((slot * textureSize + row) * textureSize + column)];
  }
};

// Loads path into slot, with every texel of both slots unwritten before.
Outcome Load(const std::string& path, int slot = 0) {
  auto textures = std::make_unique<Textures>();
  int16_t* const first = &textures->texels[0][0][0];
  const size_t count = textureSlots * textureSize * textureSize;
  std::fill(first, first + count, unwritten);
  Outcome o;
  try {
    LoadTexture(path, slot, *textures);
  } catch (const Rejected& e) {
    o = {Outcome::rejected, e.what(), {}};
  } catch (const Fault& e) {
    o = {Outcome::fault, std::string(e.what()) + " (" + e.where + ")", {}};
  }
  o.texels.assign(first, first + count);
  return o;
}

// A folder for the files of one test.
struct Files : TempFolder {
  std::string Write(const std::vector<uint8_t>& bytes, const std::string& name = "map.pcx") const {
    WriteBytes(*this / name, bytes);
    return *this / name;
  }
  std::string Write(const PcxFile& pcx, const std::string& name = "map.pcx") const { return Write(pcx.Bytes(), name); }
};

uint8_t Pattern(int c, int r) { return uint8_t(c * 3 + r * 7); }  // values of 0xC0 and up included

TEST(Loader, Image128FillsItsSlotOnly) {
  Files files;
  const Outcome o = Load(files.Write(PcxFile().Image(128, 128, Pattern)), 1);
  ASSERT_EQ(o.kind, Outcome::loaded) << o.message;
  for (int r = 0; r < 128; ++r) {
    for (int c = 0; c < 128; ++c) {
      ASSERT_EQ(o.At(c, r, 1), Pattern(c, r)) << c << " " << r;
      ASSERT_EQ(o.At(c, r, 0), unwritten) << c << " " << r;
    }
  }
}

// Which headers pass: each case changes one thing of a good 128 x 128 file.
TEST(Loader, HeaderChecks) {
  Files files;
  struct Case {
    const char* what;
    std::function<void(PcxFile&)> change;
    const char* rejection;  // a word of the message, or nullptr: accepted
  };
  const Case cases[] = {
      {"version 5", [](PcxFile&) {}, nullptr},
      {"version 6", [](PcxFile& p) { p.version = 6; }, nullptr},
      {"version 4", [](PcxFile& p) { p.version = 4; }, "version"},
      {"manufacturer 11", [](PcxFile& p) { p.manufacturer = 11; }, "manufacturer"},
      {"encoding 0", [](PcxFile& p) { p.encoding = 0; }, "encoding"},
      {"two planes", [](PcxFile& p) { p.planes = 2; }, "plane"},
      {"three planes", [](PcxFile& p) { p.planes = 3; }, "plane"},
      {"320 x 241", [](PcxFile& p) { p.Image(320, 241, Pattern); }, "76800"},
      {"256 x 300 (exactly 76,800)", [](PcxFile& p) { p.Image(256, 300, Pattern); }, nullptr},
      {"320 x 240", [](PcxFile& p) { p.Image(320, 240, Pattern); }, nullptr},
      {"xMin and yMin not 0", [](PcxFile& p) { p.xMin = 10, p.xMax = 137, p.yMin = 20, p.yMax = 147; }, nullptr},
  };
  for (const Case& k : cases) {
    PcxFile pcx;
    pcx.Image(128, 128, Pattern);
    k.change(pcx);
    const std::string path = files.Write(pcx);
    const Outcome o = Load(path);
    if (!k.rejection) {
      EXPECT_EQ(o.kind, Outcome::loaded) << k.what << ": " << o.message;
      EXPECT_EQ(o.At(127, 127), Pattern(127, 127)) << k.what;
    } else {
      EXPECT_EQ(o.kind, Outcome::rejected) << k.what;
      EXPECT_EQ(o.message.rfind(path + ": ", 0), 0u) << k.what << ": " << o.message;
      EXPECT_NE(o.message.find(k.rejection), std::string::npos) << k.what << ": " << o.message;
      EXPECT_TRUE(o.Untouched()) << k.what << ": a rejected file writes no texel";
    }
  }
}

TEST(Loader, LargeImageGivesItsTopLeftWindow) {
  Files files;
  const Outcome o = Load(files.Write(PcxFile().Image(320, 200, Pattern)));
  for (int r = 0; r < 128; ++r) {
    for (int c = 0; c < 128; ++c) ASSERT_EQ(o.At(c, r), Pattern(c, r)) << c << " " << r;
  }
}

// Hand-encoded data on small images.
TEST(Loader, RunLengthCodes) {
  Files files;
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
    PcxFile pcx;
    pcx.xMax = 3, pcx.yMax = 1, pcx.bytesPerLine = 4;
    pcx.data = k.data;
    const Outcome o = Load(files.Write(pcx));
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) EXPECT_EQ(o.At(c, r), k.rows[r][c]) << k.what << ": " << c << " " << r;
    }
    EXPECT_EQ(o.At(4, 0), u) << k.what;
  }
}

// Padding bytes count as decoded but are not stored; columns the image does
// not reach keep what they held.
TEST(Loader, ScanLinePaddingAndNarrowImages) {
  Files files;
  for (const int width : {99, 100}) {
    const Outcome o = Load(files.Write(PcxFile().Image(width, width == 99 ? 130 : 128, Pattern, 100)));
    for (int r = 0; r < 128; ++r) {
      for (int c = 0; c < width; ++c) ASSERT_EQ(o.At(c, r), Pattern(c, r)) << width << ": " << c << " " << r;
      for (int c = width; c < 128; ++c) ASSERT_EQ(o.At(c, r), unwritten) << width << ": " << c << " " << r;
    }
  }
}

// Too little data: decoding reads on through the palette block and past the
// end of the file, where every byte is 0.
TEST(Loader, ShortDataReadsOnAsZeros) {
  Files files;
  PcxFile pcx;
  pcx.xMax = 127, pcx.yMax = 127, pcx.bytesPerLine = 128;
  pcx.data = {5, 6};
  pcx.palette.assign(768, 0);
  const Outcome o = Load(files.Write(pcx));
  EXPECT_EQ(o.At(0, 0), 5);
  EXPECT_EQ(o.At(1, 0), 6);
  EXPECT_EQ(o.At(2, 0), 12);
  for (int r = 0; r < 128; ++r) {
    for (int c = r == 0 ? 3 : 0; c < 128; ++c) ASSERT_EQ(o.At(c, r), 0) << c << " " << r;
  }
}

// A file cut at every length from 0 to its whole size: each outcome is the
// one the checks give in their order (header bytes past the end read as 0),
// the same on a second load, and any failure writes nothing.
TEST(Loader, CutAtEveryLength) {
  Files files;
  const std::string path = files / "cut.pcx";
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
// The sizes are 16-bit arithmetic: a negative pixel total decodes nothing.
TEST(Loader, OddSizesAndLineLengths) {
  Files files;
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
      {"xMax < xMin: a negative total", [](PcxFile& p) { p.xMin = 10, p.xMax = 5; }, {}},
      {"yMax < yMin: a negative total", [](PcxFile& p) { p.yMin = 5, p.yMax = 0; }, {}},
      {"a width of 32769 wraps negative", [](PcxFile& p) { p.xMin = -1, p.xMax = 32767, p.yMax = 1; }, {}},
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
    const Outcome o = Load(files.Write(pcx, "odd.pcx"));
    ASSERT_EQ(o.kind, Outcome::loaded) << o.message;
    std::vector<int16_t> expected(o.texels.size(), unwritten);
    for (const Texel& t : c.written) expected[size_t(t.row * textureSize + t.column)] = int16_t(t.value);
    EXPECT_EQ(o.texels, expected);
  }
}

// Data that run into the palette block and off the end of the file: a run
// whose code or value is the file's last byte places zeros for what is
// missing, and decoding stops at the total.
TEST(Loader, RunsThatEndTheFile) {
  Files files;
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
    const Outcome o = Load(files.Write(pcx, "runs.pcx"));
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
TEST(Loader, PaletteMarkerPlaces) {
  Files files;
  const std::string path = files / "marker.pcx";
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
TEST(Loader, OtherFormatsAreNamed) {
  Files files;
  const std::string path = files / "map.pcx";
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
TEST(Loader, FilesThatCannotBeOpened) {
  Files files;
  fs::permissions(files.path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  files.Write(PcxFile(), "good.pcx");
  fs::create_directory(files / "map.pcx");
  ASSERT_EQ(mkfifo((files / "fifo.pcx").c_str(), 0644), 0);
  fs::create_symlink(files / "absent.pcx", files / "dangling.pcx");
  fs::copy_file(files / "good.pcx", files / "unreadable.pcx");
  fs::permissions(files / "unreadable.pcx", fs::perms::none);
  fs::create_directory(files / "locked");
  fs::copy_file(files / "good.pcx", files / "locked/good.pcx");
  fs::permissions(files / "locked", fs::perms::none);
  const struct {
    std::string name, fault;
  } cases[] = {
      {"map.pcx", "Not a regular file"},
      {"fifo.pcx", "Not a regular file"},
      {"absent.pcx", "File not found"},
      {"dangling.pcx", "File not found"},
      {"good.pcx/inside.pcx", "File not found"},
      {"", "File not found"},
      {"unreadable.pcx", "Permission denied"},
      {"locked/good.pcx", "Permission denied"},
  };
  for (const auto& c : cases) {
    const std::string path = c.name.empty() ? "" : files / c.name;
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
  fs::permissions(files / "locked", fs::perms::owner_all);
}

// ---- ByteFile -------------------------------------------------------------

TEST(ByteFile, ReadsAtOneBasedPositionsWithZerosPastTheEnd) {
  Files files;
  ByteFile file(files.Write(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "bytes.bin"));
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

TEST(ByteFile, OnMissingAndEmptyFiles) {
  Files files;
  try {
    ByteFile missing(files / "absent.bin");
    ADD_FAILURE();
  } catch (const Fault& e) {
    EXPECT_STREQ(e.what(), "File not found");
  }
  ByteFile empty(files.Write(std::vector<uint8_t>{}, "empty.bin"));
  EXPECT_EQ(empty.Length(), 0);
  uint8_t b[2] = {9, 9};
  empty.ReadAt(1, b, 2);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[1], 0);
}

}  // namespace
}  // namespace orbeline
