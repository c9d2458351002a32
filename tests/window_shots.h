// Shots of X windows under Xvfb against the demo's headless frames, for the
// window and screensaver tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support.h"

namespace orbeline::test {

// The command's stdout.
std::string Shell(const std::string& command);

// The first three headless frames of seed, through the palette.
std::vector<Image> ExpectedFrames(const TempFolder& folder, const std::string& seed);

// Window pixels that differ from the frame through the palette (or from
// another picture shown at 4:3, such as the text mode's screen), sampled at
// the middle of each of its pixels in the letterboxed picture, and bar
// pixels that are not black. The digits of a frame's time text differ from
// run to run; its "s" cell is compared.
int Mismatches(const Image& shot, const Image& expected);

// The text mode's screen as it should show these lines: 80 x 25 cells of
// the console font, light grey on black, a line longer than a row going on
// in the next.
Image TextScreenOf(const std::vector<std::string>& lines);
// The text's lines, without their newlines.
std::vector<std::string> Lines(const std::string& text);

// The fewest mismatches of the window that window() names against any of
// the expected frames, over shots taken for up to 10 s (0 once a shot
// matches), at a size of width x height; resize is called on the window
// while it has another size. The window is looked up at every attempt
// (SDL may make it again for the renderer it opens); id is the last one.
int BestMatch(const TempFolder& folder, const std::vector<Image>& expected, int width, int height,
              const std::function<std::string()>& window, const std::function<void(const std::string&)>& resize,
              std::string& id);

}  // namespace orbeline::test
