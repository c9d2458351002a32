// orbeline-maps: writes the shipped texture maps jupiter2.pcx and earth2.pcx.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "planet_maps.h"
#include "base/fault.h"
#include "platform/i_whole_file.h"

namespace {

const char* const usageText =
    "Usage: orbeline-maps [DIR]\n"
    "Generates the texture maps jupiter2.pcx and earth2.pcx into DIR (default:\n"
    "the current folder). The output is the same, byte for byte, on every run.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(usageText, stdout);
    return 0;
  }
  // A leading dash is taken for an unknown option, so a folder named -x has to be given as ./-x.
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fputs(usageText, stderr);
    return 2;
  }
  const std::string dir = argc == 2 ? argv[1] : ".";
  // Has to come before the first write, so that a signal during either map finds it in place.
  orbeline::RemoveTemporaryFilesOnEndSignals();
  try {
    // The maps are written one after the other: if the second fails, jupiter2.pcx is already there
    // although the status is 1.
    orbeline::WritePcx(dir + "/jupiter2.pcx", orbeline::JupiterMap());
    orbeline::WritePcx(dir + "/earth2.pcx", orbeline::EarthMap());
  } catch (const orbeline::Fault& f) {
    std::fprintf(stderr, "orbeline-maps: %s: %s\n", f.where.c_str(), f.what());
    return 1;
  }
  return 0;
}
