/*
 * Expands a 64-bit seed into four words of state and shapes the resulting stream into integers,
 * floats, points and rotations. Every draw advances that one state through NextU32, so an extra
 * call shifts all later results. The rejection loops use a varying number of words.
 */
#include "platform/core/Random.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Assert.h"
#include "platform/core/World.h"

namespace Tarvio::Engine {

namespace {
uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
inline uint32_t Rotl(uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}
}  // namespace

void Random::Seed(uint64_t seed) {
  uint64_t x = seed;
  uint64_t a = SplitMix64(x), b = SplitMix64(x);
  s_[0] = static_cast<uint32_t>(a);
  s_[1] = static_cast<uint32_t>(a >> 32);
  s_[2] = static_cast<uint32_t>(b);
  s_[3] = static_cast<uint32_t>(b >> 32);
  // The step only xors, shifts and rotates, so an all-zero state would never leave zero.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::NextU32() {
  uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // Widened first: the full int range spans 4294967295, which overflows int.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  // Lemire's multiply-shift with rejection: no modulo bias.
  uint64_t m = static_cast<uint64_t>(NextU32()) * span;
  uint32_t low = static_cast<uint32_t>(m);
  // For span 6 the threshold is 2^32 mod 6 = 4, so low halves 0 to 3 are redrawn. It is always
  // below span, so most draws skip the division.
  if (low < span) {
    uint32_t threshold = static_cast<uint32_t>((0x100000000ull - span) % span);
    while (low < threshold) {
      m = static_cast<uint64_t>(NextU32()) * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int>(min + static_cast<int64_t>(m >> 32));
}

float Random::value() {
  // 24 random bits over 2^24 - 1 steps: both 0 and 1 are reachable.
  return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float Random::Range(float min, float max) {
  // Rounding can carry min + (max - min) one step past max.
  float v = min + (max - min) * value();
  // With min above max the overshoot falls below max, so the clamp flips.
  return min <= max ? std::min(v, max) : std::max(v, max);
}

Vec3 Random::insideUnitSphere() {
  for (;;) {
    // Braces evaluate left to right, which fixes the draw order of x, y and z.
    Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.SqrMagnitude() <= 1.0f) return p;
  }
}

Vec2 Random::insideUnitCircle() {
  for (;;) {
    Vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.SqrMagnitude() <= 1.0f) return p;
  }
}

Vec3 Random::onUnitSphere() {
  for (;;) {
    Vec3 p = insideUnitSphere();
    float m = p.Magnitude();
    // Near the centre, dividing by the length would magnify rounding or divide by zero.
    if (m > 1e-4f) return p / m;
  }
}

Quat Random::rotationUniform() {
  // Shoemake's method: uniform over the 3-sphere of unit quaternions.
  float u1 = value(), u2 = value() * 2.0f * kPi, u3 = value() * 2.0f * kPi;
  // The squares of a and b sum to 1, so normalising only removes rounding error.
  float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
  return Quat{a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)}.Normalized();
}

Random& Random::Current() {
  World* w = World::Current();
  TARVIO_ASSERT(w, "the clocks and the random source are read without a world");
  return w->random();
}

}  // namespace Tarvio::Engine
