#include "platform/i_sdl.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/fault.h"
#include "platform/i_clock.h"
#include "platform/i_signal.h"
#include "platform/i_tty.h"
#include "platform/letterbox.h"
#include "screen/text_screen.h"

namespace orbeline {

namespace {

constexpr Uint32 presentInterval = Uint32(1000 * displayFrameSeconds);  // ms between unforced presents
constexpr int keyWait = 100;   // ms: the longest wait for a key between looks at the end signals

bool IsModifier(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL:
    case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI:
    case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK: case SDLK_MODE:
      return true;
    default:
      return false;
  }
}

// SDL_Init probes the video drivers, and the libraries of those that cannot
// open say so on stderr ("error: XDG_RUNTIME_DIR is invalid or not set"),
// above the banner. Nothing of ours is written meanwhile, so stderr goes to
// /dev/null while it runs.
int InitQuietly() {
  std::fflush(stderr);
  const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const int null = saved >= 0 ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
  const bool quiet = null >= 0 && dup2(null, STDERR_FILENO) >= 0;
  if (null >= 0) close(null);
  const int result = SDL_Init(SDL_INIT_VIDEO);
  if (quiet) dup2(saved, STDERR_FILENO);
  if (saved >= 0) close(saved);
  return result;
}

// A window destroyed from outside (xdotool windowclose, say) makes SDL's
// next requests on it fail with BadWindow, and Xlib's default handler ends
// the program with status 1 there and then. Such an error ends the demo as
// closing the window does; any other goes to the handler that was set
// before. The handler is set before SDL_Init, so that SDL's own, which
// hands errors on to the one it found, and which it puts back when it
// quits, hands them to this one: the window's last request fails only as
// SDL closes the display. Xlib is loaded as SDL loads it; its error record
// is declared here as its ABI has it, without Xlib's header and its macros.
struct XErrorRecord {
  int type;
  void* display;
  unsigned long resourceId, serial;
  unsigned char errorCode, requestCode, minorCode;
};
using XErrorHandler = int (*)(void*, XErrorRecord*);
constexpr unsigned char xBadWindow = 3, xBadDrawable = 9;  // the renderer's requests name the window as a drawable
std::atomic<bool> windowGone{false};
XErrorHandler xHandlerBefore = nullptr;

int OnXError(void* display, XErrorRecord* error) {
  if (error->errorCode == xBadWindow || error->errorCode == xBadDrawable) {
    windowGone = true;
    return 0;
  }
  return xHandlerBefore ? xHandlerBefore(display, error) : 0;
}

void EndOnAWindowDestroyedFromOutside() {
  static void* const xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);  // kept for the handler's life
  if (!xlib || xHandlerBefore) return;
  using SetHandler = XErrorHandler (*)(XErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"))) xHandlerBefore = set(OnXError);
}

// Light grey on black, the text mode's colours.
constexpr uint32_t textInk = 0xFFAAAAAAu, textPaper = 0xFF000000u;

class WindowDisplay final : public Window {
 public:
  explicit WindowDisplay(const WindowOptions& options) : options_(options) {}
  ~WindowDisplay() override {
    CloseWindow();
    SDL_Quit();
  }

  // The graphics mode opens the window. The text mode closes it, or, where
  // the window shows the text mode, shows its lines.
  void SetScreenMode(ScreenMode mode) override {
    graphics_ = mode == ScreenMode::graphics;
    if (!graphics_ && !options_.showText) return CloseWindow();
    stale_ = true;
    if (graphics_) {
      MakeWindow();
    } else if (window_) {
      PresentText();
    }
  }

  void TextLine(std::string_view line) override {
    if (!options_.showText) return;
    WriteTextLine(text_, line);
    ShowText();
  }

  void ErrorLine(std::string_view line) override {
    if (!options_.showText) return;
    WriteReportLine(text_, line);
    ShowText();
  }

  void MakeWindow() {
    if (window_) return;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    int width = 960, height = 720;
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (options_.fullscreen) {
      // Made at the display's size: where no window manager takes the
      // fullscreen request, the window keeps the size it was made with.
      SDL_DisplayMode desktop;
      if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        width = desktop.w;
        height = desktop.h;
      }
      flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    // SDL names the window's WM_CLASS after this, as it makes it.
    if (!options_.className.empty()) setenv("SDL_VIDEO_X11_WMCLASS", options_.className.c_str(), 1);
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, flags);
    if (!window_) throw Fault(SDL_GetError(), "opening the window");
    SetIcon();
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) throw Fault(SDL_GetError(), "opening the window");
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 Frame::width, Frame::height);
    if (!texture_) throw Fault(SDL_GetError(), "opening the window");
  }

  // The text mode's screen, in a window opened for it where none is open.
  void ShowText() {
    if (graphics_) return;
    MakeWindow();
    stale_ = true;
    PresentText();
  }

  // Nothing is drawn on a window destroyed from outside: a renderer's
  // present to it may never return.
  void PresentText() {
    if (!stale_ || !renderer_ || windowGone) return;
    if (!textTexture_) {
      textTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       TextScreen::width, TextScreen::height);
      if (!textTexture_) return;
    }
    static uint8_t ink[TextScreen::height][TextScreen::width];
    DrawTextScreen(text_, ink);
    void* pixels;
    int pitch;
    if (SDL_LockTexture(textTexture_, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < TextScreen::height; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      for (int x = 0; x < TextScreen::width; ++x) row[x] = ink[y][x] ? textInk : textPaper;
    }
    SDL_UnlockTexture(textTexture_);
    stale_ = false;
    Show(textTexture_);
  }

  // The texture letterboxed at the monitor's shape on black.
  void Show(SDL_Texture* texture) {
    int width, height;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return;
    const PictureArea area = PictureRect(width, height);
    const SDL_Rect picture = {area.x, area.y, area.width, area.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture, nullptr, &picture);
    SDL_RenderPresent(renderer_);
  }

  void SetColourTable(const Palette& palette) override {
    const EightBitPalette colours = EightBitColours(palette);
    for (size_t i = 0; i < colours.size(); ++i) colours_[i] = 0xFF000000u | PackedRgb(colours[i]);
    stale_ = true;
  }

  // Only a frame that differs from the one on screen is shown, or any after
  // the window was uncovered or resized. The picture is laid out for the
  // size the renderer draws at now, whatever the window manager made of
  // the window.
  void Present(const Frame& frame, bool urgent) override {
    if (!texture_ || !graphics_ || windowGone) return;
    shown_ = &frame;
    const Uint32 now = SDL_GetTicks();
    if (!urgent && now - lastPresent_ < presentInterval) return;
    if (!stale_ && std::memcmp(onScreen_, frame.pixels, sizeof onScreen_) == 0) return;
    void* pixels;
    int pitch;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    lastPresent_ = now;
    for (int y = 0; y < Frame::height; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      for (int x = 0; x < Frame::width; ++x) row[x] = colours_[frame.pixels[y][x]];
    }
    SDL_UnlockTexture(texture_);
    std::memcpy(onScreen_, frame.pixels, sizeof onScreen_);
    stale_ = false;
    Show(texture_);
  }

  bool PollKey() override {
    if (EndSignalled()) return true;
    SDL_Event event;
    bool key = false;
    while (SDL_PollEvent(&event)) key |= IsKey(event);
    return key || windowGone;
  }

  // Sleeps until an event arrives (left for the next poll) or the time is
  // up: at least a step of the clock, at most keyWait (the end signals).
  void Idle(float seconds) override {
    const int wait = std::clamp(int(std::ceil(seconds * 1000)), 10, keyWait);
    if (window_) {
      SDL_WaitEventTimeout(nullptr, wait);
    } else {
      SleepMilliseconds(wait);
    }
  }

  // Before the window opens, the keys are the terminal's that started the
  // program.
  bool WaitForKey() override {
    if (!window_) {
      WaitForTerminalKey();
      return true;
    }
    SDL_Event event;
    while (!EndSignalled() && !windowGone) {
      if (SDL_WaitEventTimeout(&event, keyWait) && IsKey(event)) return true;
      if (!graphics_) {
        PresentText();
      } else if (shown_) {
        Present(*shown_, false);
      }
    }
    return true;
  }

 private:
  // The window manager's icon (_NET_WM_ICON on X11); a window without one
  // still works.
  void SetIcon() {
    if (options_.icon.empty()) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(options_.icon.data(), options_.iconWidth,
                                                           options_.iconHeight, 32, options_.iconWidth * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }

  void CloseWindow() {
    if (textTexture_) SDL_DestroyTexture(textTexture_);
    textTexture_ = nullptr;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
  }

  bool IsKey(const SDL_Event& event) {
    if (event.type == SDL_QUIT) return true;
    if (event.type == SDL_KEYDOWN) return !IsModifier(event.key.keysym.sym);
    if ((event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                           event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) ||
        event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
      stale_ = true;  // show the frame again at the next present
      lastPresent_ = SDL_GetTicks() - presentInterval;
    }
    return false;
  }

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* textTexture_ = nullptr;  // the text mode's screen, once shown
  TextScreen text_;
  bool graphics_ = false;
  uint32_t colours_[256] = {};
  Uint32 lastPresent_ = 0;
  const Frame* shown_ = nullptr;  // the frame last presented
  uint8_t onScreen_[Frame::height][Frame::width] = {};  // what the window shows
  bool stale_ = true;  // the window's picture is to be drawn again
};

}  // namespace

std::unique_ptr<Window> OpenWindow(const WindowOptions& options) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  EndOnAWindowDestroyedFromOutside();
  if (InitQuietly() != 0) return nullptr;
  // Without a display SDL falls back to drivers that show nothing; they
  // count only when asked for by name.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
    SDL_Quit();
    return nullptr;
  }
  return std::make_unique<WindowDisplay>(options);
}

}  // namespace orbeline
