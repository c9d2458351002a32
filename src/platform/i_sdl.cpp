#include "platform/i_sdl.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/fault.h"
#include "platform/i_clock.h"
#include "platform/i_headless.h"
#include "platform/i_signal.h"

namespace orbeline {

namespace {

constexpr Uint32 presentInterval = 1000 / 60;  // ms between unforced presents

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

class WindowPlatform : public Platform {
 public:
  explicit WindowPlatform(const WindowOptions& options) : options_(options) {}
  ~WindowPlatform() override { Close(); SDL_Quit(); }

  void TextLine(std::string_view line) override { text_.TextLine(line); }

  void SetScreenMode(int) override {
    if (window_) return;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    const Uint32 flags = SDL_WINDOW_RESIZABLE | (options_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow("Orbeline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720, flags);
    if (!window_) throw Fault(SDL_GetError(), "opening the window");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) throw Fault(SDL_GetError(), "opening the window");
    // 320 x 240 logical pixels: each frame line is 1.2 of them, as on the monitor.
    SDL_RenderSetLogicalSize(renderer_, 320, 240);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 Frame::width, Frame::height);
    if (!texture_) throw Fault(SDL_GetError(), "opening the window");
  }

  void SetColourTable(const Palette& palette) override {
    for (int i = 0; i < 256; ++i) {
      colours_[i] = 0xFF000000u | uint32_t(EightBit(palette[i].red)) << 16 |
                    uint32_t(EightBit(palette[i].green)) << 8 | EightBit(palette[i].blue);
    }
  }

  void Present(const Frame& frame, bool urgent) override {
    if (!texture_) return;
    shown_ = &frame;
    const Uint32 now = SDL_GetTicks();
    if (!urgent && now - lastPresent_ < presentInterval) return;
    lastPresent_ = now;
    void* pixels;
    int pitch;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < Frame::height; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      for (int x = 0; x < Frame::width; ++x) row[x] = colours_[frame.pixels[y][x]];
    }
    SDL_UnlockTexture(texture_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  bool PollKey() override {
    if (EndSignalled()) return true;
    SDL_Event event;
    bool key = false;
    while (SDL_PollEvent(&event)) key |= IsKey(event);
    return key;
  }

  float ReadClock() override { return LocalClock(); }
  void Idle() override { SleepMilliseconds(4); }

  void WaitForKey() override {
    if (!window_) return text_.WaitForKey();
    SDL_Event event;
    while (!EndSignalled()) {
      if (SDL_WaitEventTimeout(&event, 100) && IsKey(event)) return;
      if (shown_) Present(*shown_, false);
    }
  }

  void Close() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
  }

 private:
  bool IsKey(const SDL_Event& event) {
    if (event.type == SDL_QUIT) return true;
    if (event.type == SDL_KEYDOWN) return !IsModifier(event.key.keysym.sym);
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      lastPresent_ -= presentInterval;  // show the frame again at the next present
    }
    return false;
  }

  WindowOptions options_;
  HeadlessPlatform text_;  // text mode: the terminal that started the program
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  uint32_t colours_[256] = {};
  Uint32 lastPresent_ = 0;
  const Frame* shown_ = nullptr;  // the frame last presented
};

}  // namespace

std::unique_ptr<Platform> OpenWindowPlatform(const WindowOptions& options) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;
  // Without a display SDL falls back to drivers that show nothing; they
  // count only when asked for by name.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
    SDL_Quit();
    return nullptr;
  }
  return std::make_unique<WindowPlatform>(options);
}

}  // namespace orbeline
