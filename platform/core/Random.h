#pragma once
// One seedable random source (xoshiro128**). Its output depends only on the seed, on every
// platform and standard library, so a seeded run repeats to the last bit.

#include <cstdint>

#include "platform/math/Math.h"

namespace Tarvio::Engine {

class Random {
 public:
  explicit Random(uint64_t seed = 0x5EEDu) { Seed(seed); }
  void Seed(uint64_t seed);

  uint32_t NextU32();
  /// Integer in [min, maxExclusive); min when the range is empty.
  int Range(int min, int maxExclusive);
  /// Float in [min, max], both ends included.
  float Range(float min, float max);
  /// Float in [0, 1], both ends included.
  float value();
  Vec3 insideUnitSphere();
  Vec2 insideUnitCircle();
  Vec3 onUnitSphere();
  /// A rotation drawn uniformly over all orientations.
  Quat rotationUniform();

  /// The current world's source (inside a component's callbacks, its own world's), for game code.
  static Random& Current();

 private:
  uint32_t s_[4];
};

}  // namespace Tarvio::Engine
