#include "platform/i_gif.h"

#include <gif_lib.h>

#include <cstdio>
#include <cstring>

#include "platform/i_whole_file.h"

namespace orbeline {

namespace {

int WriteToFile(GifFileType* gif, const GifByteType* bytes, int length) {
  return int(std::fwrite(bytes, 1, size_t(length), static_cast<std::FILE*>(gif->UserData)));
}

// The application extension that loops the frames forever (count 0).
bool PutLoopForever(GifFileType* gif) {
  static const char application[] = "NETSCAPE2.0";
  static const unsigned char loop[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, application) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool PutFrame(GifFileType* gif, const GifFrame& frame) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = frame.delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_OK) return false;
  if (EGifPutImageDesc(gif, 0, frame.top, Frame::width, frame.height, false, nullptr) != GIF_OK) return false;
  std::vector<GifPixelType> line(Frame::width);
  for (int y = 0; y < frame.height; ++y) {
    std::memcpy(line.data(), &frame.pixels[size_t(y) * Frame::width], Frame::width);
    if (EGifPutLine(gif, line.data(), Frame::width) != GIF_OK) return false;
  }
  return true;
}

}  // namespace

void WriteGif(const std::string& path, const Palette& palette, const std::vector<GifFrame>& frames) {
  WriteWholeFile(path, [&](std::FILE* file) {
    int error = 0;
    GifFileType* gif = EGifOpen(file, WriteToFile, &error);
    if (!gif) return false;
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) {
      colours[i] = {EightBit(palette[i].red), EightBit(palette[i].green), EightBit(palette[i].blue)};
    }
    ColorMapObject* map = GifMakeMapObject(256, colours);
    EGifSetGifVersion(gif, true);
    bool written = map && EGifPutScreenDesc(gif, Frame::width, Frame::height, 8, 0, map) == GIF_OK &&
                   PutLoopForever(gif);
    for (size_t i = 0; written && i < frames.size(); ++i) written = PutFrame(gif, frames[i]);
    GifFreeMapObject(map);
    return EGifCloseFile(gif, &error) == GIF_OK && written;
  });
}

}  // namespace orbeline
