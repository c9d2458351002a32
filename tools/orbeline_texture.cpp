// orbeline-texture: converts a PNG image into a texture map for orbeline.
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "base/fault.h"
#include "platform/i_whole_file.h"
#include "png_texture.h"

namespace {

const char* const usageLine = "Usage: orbeline-texture IN.png OUT.pcx   (OUT.pcx may be - for standard output)\n";

// The image type other than PCX that an output's extension names, or nullptr.
const char* OtherImageType(const std::string& path) {
  // Only the last dot counts: "map.png.pcx" has the extension pcx and is accepted.
  const size_t dot = path.rfind('.');
  // A slash after the dot means the dot belongs to a folder: "maps.png/out" has no extension.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return nullptr;
  std::string extension = path.substr(dot + 1);
  // Upper case counts as well, so OUT.PNG is refused like out.png. The cast is needed because
  // tolower is undefined for negative char values other than EOF.
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "png") return "PNG";
  if (extension == "gif") return "GIF";
  if (extension == "jpg" || extension == "jpeg") return "JPEG";
  if (extension == "bmp") return "BMP";
  if (extension == "webp") return "WebP";
  return nullptr;
}

const char* const helpText =
    "Converts a PNG image (any colour type and bit depth) into a 128 x 128\n"
    "texture map that orbeline reads as jupiter2.pcx or earth2.pcx.\n"
    "\n"
    "Each texel is the luminance of the part of the image it covers: the sRGB\n"
    "curve is removed, 0.2126 R + 0.7152 G + 0.0722 B is taken in linear light\n"
    "and averaged over the exact area of the texel, and the result is stored\n"
    "with the sRGB curve again as a brightness 0..255 (a grey palette). The\n"
    "whole image is fitted to 128 x 128, whatever its shape; transparent parts\n"
    "count as black. On a sphere the columns go round the vertical axis, column\n"
    "127 meeting column 0, and row 0 is the top pole.\n"
    "\n"
    "The output file appears only when it is complete. An existing file is\n"
    "replaced, and through a symbolic link the file it leads to; a folder, a\n"
    "device, a FIFO or the input itself is refused and left as it was. An\n"
    "output of - (or /dev/stdout into a pipe) is standard output, written as it\n"
    "comes, and refused when it is a terminal; a name ending in .png, .gif,\n"
    ".jpg, .jpeg, .bmp or .webp is refused, since the map is a PCX file.\n"
    "Interrupted (SIGINT, SIGTERM, SIGHUP), it leaves no temporary file.\n"
    "Exit status: 0 when written, 1 on an error, 2 on a usage error.\n";

}  // namespace

// Settles usage errors first (status 2), then converts and writes; exceptions caught below give
// status 1.
int main(int argc, char** argv) {
  // --help or --version anywhere answers alone, as GNU tools do.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf("%s\n%s", usageLine, helpText);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("orbeline-texture " ORBELINE_VERSION " (the texture converter of orbeline)");
      return 0;
    }
  }
  // Two names make argc 3. The help loop has already run, so --help works with any number of
  // arguments.
  if (argc != 3) {
    std::fprintf(stderr, "orbeline-texture: needs an input PNG and an output file\n%s", usageLine);
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    // Only two dashes mark an option: a lone - must pass as the name of standard output, and a
    // name such as -x is taken as a file.
    if (argv[i][0] == '-' && argv[i][1] == '-') {
      std::fprintf(stderr, "orbeline-texture: unknown option '%s'\n%s", argv[i], usageLine);
      return 2;
    }
  }
  const std::string in = argv[1], out = argv[2];
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a failed write, reported as such
  std::signal(SIGXFSZ, SIG_IGN);  // past a file-size limit the write fails and its file is removed
  orbeline::RemoveTemporaryFilesOnEndSignals();
  try {
    // Comes before the input is decoded or the output written, while both files are still as the
    // user left them.
    orbeline::RefuseInputAsOutput(in, out);
    // Judged by the name alone, so a wrong extension costs no decoding and ends with status 2, as
    // a usage error.
    if (const char* type = OtherImageType(out)) {
      std::fprintf(stderr, "orbeline-texture: writes a PCX texture map, and '%s' is named as a %s image: give it a .pcx name\n%s",
                   out.c_str(), type, usageLine);
      return 2;
    }
    // Both conditions are needed: with "- > map.pcx" the output is standard output but no
    // terminal, and the run goes on.
    if (orbeline::NamesStandardOutput(out) && isatty(STDOUT_FILENO)) {
      std::fprintf(stderr, "orbeline-texture: standard output is a terminal, and the map is binary data: "
                           "send it into a file or a pipe\n");
      return 2;
    }
    // The argument is evaluated before the call, so the whole image is converted before WritePcx
    // starts; a PNG that fails to decode never reaches the output.
    orbeline::WritePcx(out, orbeline::PngToTexture(in));
  } catch (const orbeline::Rejected& r) {
    // Printed without a path in front, unlike a Fault, which carries its place in a separate
    // field.
    std::fprintf(stderr, "orbeline-texture: %s\n", r.what());
    return 1;
  } catch (const orbeline::Fault& f) {
    std::fprintf(stderr, "orbeline-texture: %s: %s\n", f.where.c_str(), f.what());
    return 1;
  } catch (const std::bad_alloc&) {
    // bad_alloc carries no file name, so the message names the input.
    std::fprintf(stderr, "orbeline-texture: %s: out of memory\n", in.c_str());
    return 1;
  }
  return 0;
}
