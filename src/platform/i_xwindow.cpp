#include "platform/i_xwindow.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/fault.h"
#include "platform/i_signal.h"
#include "platform/letterbox.h"
#include "screen/text_screen.h"

// Xlib last: its macros (Bool, Status, None, ...) would rename ours.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orbeline {

namespace {

using Ticks = std::chrono::steady_clock;
constexpr auto presentInterval = std::chrono::milliseconds(1000 / 60);  // between unforced presents
constexpr int eventWait = 100;  // ms: the longest wait for the window between looks at the end signals

// The window's number in errors, as daemons and xwininfo write it.
std::string WindowName(unsigned long window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", window);
  return text;
}

// Errors of requests on the window arrive later, through this handler: one
// about the window itself means it is gone (its owner destroyed it), which
// ends the run as a closed window does. Xlib's own handler would exit.
unsigned long watchedWindow = 0;
bool windowGone = false;
int OnXError(::Display*, XErrorEvent* error) {
  if (error->resourceid == watchedWindow &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    windowGone = true;
  }
  return 0;
}

// A colour's 8-bit component placed in a true-colour pixel's mask.
unsigned long Component(uint8_t value, unsigned long mask) {
  if (!mask) return 0;
  int shift = 0, bits = 0;
  while (!((mask >> shift) & 1)) ++shift;
  while ((mask >> (shift + bits)) & 1) ++bits;
  const unsigned long scaled = bits >= 8 ? (unsigned long)value << (bits - 8) : value >> (8 - bits);
  return (scaled << shift) & mask;
}

class ForeignWindow final : public ScreensaverWindow {
 public:
  ForeignWindow(::Display* x, ::Window window, const XWindowAttributes& attributes)
      : x_(x), window_(window), visual_(attributes.visual), depth_(attributes.depth),
        width_(attributes.width), height_(attributes.height) {
    XSelectInput(x_, window_, StructureNotifyMask | ExposureMask);
    gc_ = XCreateGC(x_, window_, 0, nullptr);
  }
  ~ForeignWindow() override {
    FreeImage();
    XFreeGC(x_, gc_);
    XCloseDisplay(x_);
    watchedWindow = 0;
  }

  void SetScreenMode(ScreenMode mode) override {
    graphics_ = mode == ScreenMode::graphics;
    stale_ = true;
    if (!graphics_) PresentText();
  }

  void TextLine(std::string_view line) override {
    WriteTextLine(text_, line);
    ShowText();
  }

  void ErrorLine(std::string_view line) override {
    WriteReportLine(text_, line);
    ShowText();
  }

  void SetColourTable(const Palette& palette) override {
    const EightBitPalette colours = EightBitColours(palette);
    for (size_t i = 0; i < colours.size(); ++i) {
      colours_[i] = Component(colours[i].red, visual_->red_mask) | Component(colours[i].green, visual_->green_mask) |
                    Component(colours[i].blue, visual_->blue_mask);
    }
    stale_ = true;
  }

  // Only the window lines of frame lines that changed are sent, or the
  // whole window (bars and all) after it was exposed or resized.
  void Present(const Frame& frame, bool urgent) override {
    if (!graphics_ || windowGone) return;
    shown_ = &frame;
    const Ticks::time_point now = Ticks::now();
    if (!urgent && now - lastPresent_ < presentInterval) return;
    int first = 0, last = Frame::height - 1;  // the frame lines to send
    if (!stale_) {
      while (first <= last && std::memcmp(onScreen_[first], frame.pixels[first], Frame::width) == 0) ++first;
      while (last >= first && std::memcmp(onScreen_[last], frame.pixels[last], Frame::width) == 0) --last;
      if (first > last) return;
    }
    if (!MakeImage()) return;
    lastPresent_ = now;
    int top = stale_ ? 0 : height_, bottom = stale_ ? height_ - 1 : -1;
    for (int y = 0; y < height_; ++y) {
      const int line = lines_[size_t(y)];
      if (!stale_ && (line < first || line > last)) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      for (int x = 0; x < width_; ++x) {
        const int column = columns_[size_t(x)];
        Put(x, y, line >= 0 && column >= 0 ? colours_[frame.pixels[line][column]] : black_);
      }
    }
    std::memcpy(onScreen_, frame.pixels, sizeof onScreen_);
    stale_ = false;
    if (bottom >= top) XPutImage(x_, window_, gc_, image_, 0, top, 0, top, unsigned(width_), unsigned(bottom - top + 1));
    XFlush(x_);
  }

  // The text mode's screen, whole, light grey on black.
  void ShowText() {
    textShown_ = true;
    stale_ = true;
    if (!graphics_) PresentText();
  }

  void PresentText() {
    if (!textShown_ || windowGone || !MakeImage()) return;
    static uint8_t ink[TextScreen::height][TextScreen::width];
    DrawTextScreen(text_, ink);
    const unsigned long grey = Component(0xAA, visual_->red_mask) | Component(0xAA, visual_->green_mask) |
                               Component(0xAA, visual_->blue_mask);
    for (int y = 0; y < height_; ++y) {
      const int line = textLines_[size_t(y)];
      for (int x = 0; x < width_; ++x) {
        const int column = textColumns_[size_t(x)];
        Put(x, y, line >= 0 && column >= 0 && ink[line][column] ? grey : black_);
      }
    }
    stale_ = false;
    XPutImage(x_, window_, gc_, image_, 0, 0, 0, 0, unsigned(width_), unsigned(height_));
    XFlush(x_);
  }

  bool PollKey() override {
    HandleEvents();
    return EndSignalled() || windowGone;
  }

  void Idle(float seconds) override {
    WaitForEvents(std::clamp(int(std::ceil(seconds * 1000)), 10, eventWait));
    HandleEvents();
  }

  // The keys are not ours: the wait after an error lasts until the end
  // signal, keeping the window drawn meanwhile.
  bool WaitForKey() override {
    while (!EndSignalled() && !windowGone) {
      WaitForEvents(eventWait);
      HandleEvents();
    }
    return true;
  }

 private:
  void WaitForEvents(int milliseconds) {
    if (XPending(x_)) return;
    pollfd in{ConnectionNumber(x_), POLLIN, 0};
    poll(&in, 1, milliseconds);
  }

  // Resizes and exposures make the picture stale; it is drawn again at once.
  void HandleEvents() {
    while (XPending(x_)) {
      XEvent event;
      XNextEvent(x_, &event);
      if (event.type == ConfigureNotify && event.xconfigure.window == window_ &&
          (event.xconfigure.width != width_ || event.xconfigure.height != height_)) {
        width_ = event.xconfigure.width;
        height_ = event.xconfigure.height;
        FreeImage();
        stale_ = true;
      } else if (event.type == Expose && event.xexpose.window == window_) {
        stale_ = true;
      } else if (event.type == DestroyNotify && event.xdestroywindow.window == window_) {
        windowGone = true;
      }
    }
    if (!stale_) return;
    if (graphics_ && shown_) {
      Present(*shown_, true);
    } else if (!graphics_) {
      PresentText();
    }
  }

  void Put(int x, int y, unsigned long pixel) {
    if (fastPixels_) {
      reinterpret_cast<uint32_t*>(image_->data + y * image_->bytes_per_line)[x] = uint32_t(pixel);
    } else {
      XPutPixel(image_, x, y, pixel);
    }
  }

  // The client-side image of the whole window, and the frame column of
  // each of its columns and the frame line of each of its lines (-1 in the
  // bars).
  bool MakeImage() {
    if (image_) return true;
    if (width_ <= 0 || height_ <= 0) return false;
    image_ = XCreateImage(x_, visual_, unsigned(depth_), ZPixmap, 0, nullptr, unsigned(width_), unsigned(height_), 32, 0);
    if (!image_) return false;
    image_->data = static_cast<char*>(std::calloc(size_t(image_->bytes_per_line), size_t(height_)));
    if (!image_->data) {
      FreeImage();
      return false;
    }
    fastPixels_ = image_->bits_per_pixel == 32;
    const PictureExtent area = ExactPictureRect(width_, height_);
    columns_.resize(size_t(width_));
    textColumns_.resize(size_t(width_));
    for (int x = 0; x < width_; ++x) {
      columns_[size_t(x)] = FramePixelUnder(x, area.x, area.width, Frame::width);
      textColumns_[size_t(x)] = FramePixelUnder(x, area.x, area.width, TextScreen::width);
    }
    lines_.resize(size_t(height_));
    textLines_.resize(size_t(height_));
    for (int y = 0; y < height_; ++y) {
      lines_[size_t(y)] = FramePixelUnder(y, area.y, area.height, Frame::height);
      textLines_[size_t(y)] = FramePixelUnder(y, area.y, area.height, TextScreen::height);
    }
    stale_ = true;
    return true;
  }

  void FreeImage() {
    if (image_) XDestroyImage(image_);  // frees the data too
    image_ = nullptr;
  }

  ::Display* x_;
  ::Window window_;
  Visual* visual_;
  int depth_, width_, height_;
  GC gc_;
  XImage* image_ = nullptr;
  bool fastPixels_ = false;
  std::vector<int> columns_, lines_;          // of the frame
  std::vector<int> textColumns_, textLines_;  // of the text mode's screen
  TextScreen text_;
  bool textShown_ = false;  // a line has come
  unsigned long colours_[256] = {};
  const unsigned long black_ = 0;
  bool graphics_ = false, stale_ = true;
  const Frame* shown_ = nullptr;
  uint8_t onScreen_[Frame::height][Frame::width] = {};
  Ticks::time_point lastPresent_{};
};

}  // namespace

std::unique_ptr<ScreensaverWindow> OpenForeignWindow(unsigned long window) {
  ::Display* x = XOpenDisplay(nullptr);
  if (!x) {
    const char* name = std::getenv("DISPLAY");
    throw Fault(std::string("Cannot open the X display ") + (name && *name ? name : "(DISPLAY is not set)"),
                "opening the screensaver's window");
  }
  const ::Window target = window ? ::Window(window) : DefaultRootWindow(x);
  watchedWindow = target;
  windowGone = false;
  XSetErrorHandler(OnXError);
  XWindowAttributes attributes;
  const bool found = XGetWindowAttributes(x, target, &attributes);
  windowGone = false;
  if (!found) {
    XCloseDisplay(x);
    throw Fault("No window " + WindowName(target) + " on the display", "opening the screensaver's window");
  }
  if (attributes.visual->c_class != TrueColor) {
    XCloseDisplay(x);
    throw Fault("The window " + WindowName(target) + " has no true-colour visual", "opening the screensaver's window");
  }
  return std::make_unique<ForeignWindow>(x, target, attributes);
}

}  // namespace orbeline
