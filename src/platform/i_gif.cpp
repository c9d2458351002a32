/*
 * Streams an animated GIF through giflib into a file that is already open. The constructor writes
 * the header, colour table and loop extension, each Put appends one band of lines, and Close ends
 * the stream. A failure stays in ok_, so later Puts write nothing and Close reports it.
 */
#include "platform/i_gif.h"

#include <gif_lib.h>

#include <cstring>

namespace orbeline {

namespace {

// Returns the count actually written, so giflib sees a short write as a failure.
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

}  // namespace

GifWriter::GifWriter(std::FILE* file, const Palette& palette) {
  int error = 0;
  gif_ = EGifOpen(file, WriteToFile, &error);
  // ok_ is still false here, so Put and Close both report the failure.
  if (!gif_) return;
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = {EightBit(palette[size_t(i)].red), EightBit(palette[size_t(i)].green),
                  EightBit(palette[size_t(i)].blue)};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours);
  // Extensions need the GIF89a header, which goes out with the screen descriptor, so the version
  // is set first.
  EGifSetGifVersion(gif_, true);
  ok_ = map && EGifPutScreenDesc(gif_, Frame::width, Frame::height, 8, 0, map) == GIF_OK &&
        PutLoopForever(gif_);
  GifFreeMapObject(map);
}

GifWriter::~GifWriter() { Close(); }

bool GifWriter::Put(const GifFrame& frame) {
  if (!ok_) return false;
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = frame.delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  ok_ = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK &&
        EGifPutImageDesc(gif_, 0, frame.top, Frame::width, frame.height, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> line(Frame::width);
  for (int y = 0; ok_ && y < frame.height; ++y) {
    // EGifPutLine takes a non-const line, so each row is copied out of the const frame.
    std::memcpy(line.data(), &frame.pixels[size_t(y) * Frame::width], Frame::width);
    ok_ = EGifPutLine(gif_, line.data(), Frame::width) == GIF_OK;
  }
  return ok_;
}

bool GifWriter::Close() {
  if (!gif_) return false;
  int error = 0;
  const bool closed = EGifCloseFile(gif_, &error) == GIF_OK;
  // Makes a second Close, such as the destructor's after an explicit one, return at once.
  gif_ = nullptr;
  ok_ = ok_ && closed;
  return ok_;
}

}  // namespace orbeline
