// Where the 320 x 200 frame lies on a screen of any size: the largest
// rectangle of a VGA monitor's 4:3 shape, centred; the bars beside it are
// black.
#pragma once

#include <cmath>

namespace orbeline {

struct PictureArea {
  int x, y, width, height;
};

inline PictureArea PictureRect(int width, int height) {
  if (width * 3 > height * 4) {
    const int w = height * 4 / 3;
    return {(width - w) / 2, 0, w, height};
  }
  const int h = width * 3 / 4;
  return {0, (height - h) / 2, width, h};
}

// The same rectangle unrounded, for a back-end that scales pixel by pixel.
struct PictureExtent {
  double x, y, width, height;
};

inline PictureExtent ExactPictureRect(int width, int height) {
  if (width * 3 > height * 4) {
    const double w = height * 4.0 / 3;
    return {(width - w) / 2, 0, w, double(height)};
  }
  const double h = width * 3.0 / 4;
  return {0, (height - h) / 2, double(width), h};
}

// Along one axis, the frame pixel under the middle of output pixel i, of
// count frame pixels shown from start over length output pixels; -1 in the
// bars.
inline int FramePixelUnder(int i, double start, double length, int count) {
  const double at = std::floor((i + 0.5 - start) * count / length);
  return at >= 0 && at < count ? int(at) : -1;
}

}  // namespace orbeline
