// A 128 x 128 brightness map and the PCX file that the texture loader reads.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orbeline {

constexpr int mapSize = 128;

// Texels row by row, row 0 (the top pole) first, column index fastest.
using TextureMap = std::array<uint8_t, mapSize * mapSize>;

inline uint8_t& Texel(TextureMap& map, int column, int row) { return map[row * mapSize + column]; }
inline uint8_t Texel(const TextureMap& map, int column, int row) { return map[row * mapSize + column]; }

// PCX version 5, one 8-bit plane, run-length encoded line by line, then the
// marker 12 and a 256-entry grey ramp: colour index = brightness.
std::vector<uint8_t> EncodePcx(const TextureMap& map);

// Writes the file whole under a temporary name and renames it into place;
// throws Fault naming the file when it cannot be written.
void WritePcx(const std::string& path, const TextureMap& map);

}  // namespace orbeline
