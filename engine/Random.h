// Seedable random numbers: one engine per run (seeded by --seed, or from the clock). Ranges
// follow the phone engine's rules: integers half-open [min, max), floats closed [min, max].
// A reversed pair is swapped, and an empty integer range yields min.
#pragma once

#include <cstdint>
#include <random>

namespace ws {

class Random {
 public:
  Random() : gen_(std::random_device{}()) {}
  explicit Random(uint64_t seed) : gen_(seed) {}
  void Seed(uint64_t seed) { gen_.seed(seed); }

  int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive < minInclusive) std::swap(minInclusive, maxExclusive);
    if (maxExclusive - minInclusive <= 1) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(gen_);
  }
  float Range(float minInclusive, float maxInclusive) {
    if (maxInclusive < minInclusive) std::swap(minInclusive, maxInclusive);
    if (maxInclusive == minInclusive) return minInclusive;
    float v = std::uniform_real_distribution<float>(minInclusive, maxInclusive)(gen_);
    return v > maxInclusive ? maxInclusive : v;
  }
  float Value() { return Range(0.0f, 1.0f); }
  std::mt19937_64& Generator() { return gen_; }

 private:
  std::mt19937_64 gen_;
};

}  // namespace ws
