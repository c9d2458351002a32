// LoadTexture on arbitrary bytes. Every input must end in one of the loader's
// outcomes: loaded (slot 1 only, texels 0..255), Rejected naming the file
// with no texel written, or the Fault "Bad record number" of a file too short
// for its palette block, also with no texel written.
#include <cstdint>
#include <cstring>
#include <memory>

#include "memory_file.h"
#include "base/fault.h"
#include "texture/load_texture.h"

using namespace orbeline;

namespace {

constexpr int16_t unwritten = -7;

bool Untouched(const Textures& t, int slot) {
  for (const auto& row : t.texels[slot]) {
    for (int16_t v : row) {
      if (v != unwritten) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::MemoryFile file("texture.pcx");
  static const auto textures = std::make_unique<Textures>();
  file.Set(data, size);
  for (auto& slot : textures->texels) {
    for (auto& row : slot) {
      for (int16_t& v : row) v = unwritten;
    }
  }
  try {
    LoadTexture(file.Path(), 1, *textures);
    if (!Untouched(*textures, 0)) fuzz::Finding("a load wrote into the other slot");
    for (const auto& row : textures->texels[1]) {
      for (int16_t v : row) {
        if (v != unwritten && (v < 0 || v > 255)) fuzz::Finding("a texel outside 0..255");
      }
    }
  } catch (const Rejected& e) {
    if (std::strncmp(e.what(), (file.Path() + ": ").c_str(), file.Path().size() + 2) != 0) {
      fuzz::Finding(std::string("a rejection that does not name the file: ") + e.what());
    }
    if (!Untouched(*textures, 0) || !Untouched(*textures, 1)) fuzz::Finding("a rejected file wrote texels");
  } catch (const Fault& e) {
    if (std::strcmp(e.what(), "Bad record number") != 0 || size > 768) {
      fuzz::Finding(std::string("an unexpected fault: ") + e.what() + " (" + e.where + ")");
    }
    if (!Untouched(*textures, 0) || !Untouched(*textures, 1)) fuzz::Finding("a failed load wrote texels");
  }
  return 0;
}
