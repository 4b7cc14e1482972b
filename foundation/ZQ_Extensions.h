// A list shuffle and a layer setter that spares direct children of one layer.
#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "engine/SceneObject.h"

namespace ws {

struct ZQ_Extensions {
  // Fisher-Yates in place with a fresh generator per call: for n from the count down to 2, pick
  // k uniformly in [0, n) and swap the elements at k and n - 1. The generator is seeded from the
  // current engine's random source, so a run with a fixed seed shuffles the same way every time.
  template <typename T>
  static void Shuffle(std::vector<T>& list) {
    Shuffle(list, ShuffleSeed());
  }
  // The same with the generator's seed given.
  template <typename T>
  static void Shuffle(std::vector<T>& list, uint64_t seed) {
    std::mt19937_64 generator(seed);
    for (size_t n = list.size(); n >= 2; --n) {
      size_t k = std::uniform_int_distribution<size_t>(0, n - 1)(generator);
      using std::swap;
      swap(list[k], list[n - 1]);
    }
  }

  // Sets the object's layer; each live direct child whose layer is not `ignoreLayer` gets the
  // layer too, with its whole subtree (deeper levels are not protected).
  static void SetLayer(SceneObject& object, int layer, int ignoreLayer);

  // The seed of one Shuffle call: drawn from the current engine's random source, or from the
  // system's entropy source when no engine runs.
  static uint64_t ShuffleSeed();
};

}  // namespace ws
