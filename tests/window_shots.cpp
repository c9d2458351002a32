/*
 * Runs shell commands to photograph a window and scores each shot against pictures of what it
 * should show. ExpectedFrames and TextScreenOf make those pictures, the first by running the demo
 * headless, the second by drawing text. BestMatch looks up the window, shoots it and hands each
 * shot of the right size to Mismatches, until one scores 0 or the attempts run out.
 */
#include "window_shots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "screen/font.h"

namespace orbeline::test {

namespace {

// Where the frame lies in a window of that size: the largest rectangle of
// the monitor's 4:3 shape, centred, with black bars beside it.
struct Layout {
  double left, top, width, height;
  // Integer cross-multiplication picks the bars' side. At 1000 x 600, 3000 > 2400, so left is
  // (1000 - 800) / 2 = 100 and width 800; at 1280 x 1024, top is 32 and height 960. Width and
  // height are computed from left and top, which therefore must stay declared first.
  explicit Layout(int w, int h)
      : left(w * 3 > h * 4 ? (w - h * 4.0 / 3) / 2 : 0), top(w * 3 > h * 4 ? 0 : (h - w * 3.0 / 4) / 2),
        width(w - 2 * left), height(h - 2 * top) {}
};

}  // namespace

std::string Shell(const std::string& command) {
  std::string out;
  // A pipe that cannot be opened gives an empty string, and the command's exit status is dropped,
  // so callers judge by the output alone.
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

std::vector<Image> ExpectedFrames(const TempFolder& folder, const std::string& seed) {
  // Frames of an earlier call in the same folder must not pass for those of this seed.
  Shell("rm -rf " + folder / "expected");
  EXPECT_EQ(RunToEnd({ORBELINE_BINARY, "--frames", "3", "--seed", seed, "--output", "expected"}, folder.path), 0);
  std::vector<Image> expected;
  for (const char* name : {"frame-0001.png", "frame-0002.png", "frame-0003.png"}) {
    expected.push_back(ReadPng(folder / "expected/" + name));
    EXPECT_EQ(expected.back().width, 320);
  }
  return expected;
}

int Mismatches(const Image& shot, const Image& expected) {
  const Layout layout(shot.width, shot.height);
  auto at = [&](const Image& image, int x, int y, int c) { return image.rgb[3 * (y * image.width + x) + c]; };
  const bool frame = expected.width == 320;  // else the text mode's screen, which has no time text
  int wrong = 0;
  for (int y = 0; y < expected.height; ++y) {
    // The digits fill five cells of 8 pixels, columns 0 to 39 of the top eight rows.
    for (int x = frame && y < 8 ? 40 : 0; x < expected.width; ++x) {
      // The half lands in the middle of the enlarged pixel: at 960 wide each frame pixel covers
      // three, and x = 0 samples column 1.
      const int wx = int(layout.left + (x + 0.5) * layout.width / expected.width);
      const int wy = int(layout.top + (y + 0.5) * layout.height / expected.height);
      // Counts colour channels, so one wrong pixel can add up to 3.
      for (int c = 0; c < 3; ++c) wrong += at(shot, wx, wy, c) != at(expected, x, y, c);
    }
  }
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      // One pixel of slack keeps a blended picture edge out of the count: with top at 32 and
      // height 960, rows 0 to 30 and 993 on are checked.
      const bool bar = x < layout.left - 1 || x > layout.left + layout.width ||
                       y < layout.top - 1 || y > layout.top + layout.height;
      for (int c = 0; c < 3 && bar; ++c) wrong += at(shot, x, y, c) != 0;
    }
  }
  return wrong;
}

int BestMatch(const TempFolder& folder, const std::vector<Image>& expected, int width, int height,
              const std::function<std::string()>& window, const std::function<void(const std::string&)>& resize,
              std::string& id) {
  // Stays -1 when no shot ever had the wanted size, which a caller expecting 0 sees as a failure.
  int best = -1;
  for (int attempt = 0; attempt < 200 && best != 0; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    id = window();
    if (id.empty()) continue;
    // import now and then never returns (the window it was given may be
    // made again meanwhile); the next attempt takes a fresh shot.
    Shell("timeout 5 import -window " + id + " " + folder / "shot.png" + " 2>/dev/null");
    const Image shot = ReadPng(folder / "shot.png");
    if (shot.width != width || shot.height != height) {
      if (resize) resize(id);
      continue;
    }
    for (const Image& frame : expected) {
      const int wrong = Mismatches(shot, frame);
      if (best < 0 || wrong < best) best = wrong;
    }
  }
  return best;
}

Image TextScreenOf(const std::vector<std::string>& lines) {
  Image screen{640, 200, std::vector<uint8_t>(640 * 200 * 3, 0), {}};
  int row = 0;
  for (const std::string& line : lines) {
    // The at == 0 test gives an empty line its own row. A line of 80 characters takes one row, one
    // of 81 takes two. Together the lines must fit 25 rows, the 200 pixel rows of the screen.
    for (size_t at = 0; at == 0 || at < line.size(); at += 80, ++row) {
      for (size_t column = 0; column < 80 && at + column < line.size(); ++column) {
        const uint8_t* glyph = Glyph(static_cast<unsigned char>(line[at + column]));
        for (int y = 0; y < 8; ++y) {
          for (int x = 0; x < 8; ++x) {
            const size_t pixel = size_t((row * 8 + y) * 640) + column * 8 + size_t(x);
            // The high bit of a glyph byte is its leftmost pixel.
            if (glyph[y] & (0x80 >> x)) std::fill_n(&screen.rgb[3 * pixel], 3, uint8_t(0xAA));
          }
        }
      }
    }
  }
  return screen;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  // A final newline adds no empty line, but a blank line inside is kept: "a\n\nb" gives "a", ""
  // and "b".
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

}  // namespace orbeline::test
