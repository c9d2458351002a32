// Reproducible uniform numbers in [0, 1) in steps of 2^-24: a 64-bit linear
// congruential state seeded with the bit pattern of a binary64 seed.
#pragma once

#include <cstdint>
#include <cstring>

namespace orbeline {

class Random {
 public:
  explicit Random(double seed = 0) { SeedRandom(seed); }

  void SeedRandom(double seed) { std::memcpy(&state_, &seed, sizeof state_); }

  float operator()() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return float(state_ >> 40) * 0x1p-24f;  // exact: 24 bits
  }

  uint64_t State() const { return state_; }
  // Continues a sequence from a state State() gave.
  void SetState(uint64_t state) { state_ = state; }

 private:
  uint64_t state_ = 0;
};

}  // namespace orbeline
