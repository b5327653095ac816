#pragma once
// Robert Penner's easing curves. Each maps progress 0 → 0 and 1 → 1 exactly; Back and Elastic
// leave [0, 1] on the way, Bounce stays inside it.

#include <cmath>
#include <cstdint>
#include <string_view>

#include "platform/math/Math.h"

namespace Tarvio::Engine {

enum class Ease : uint8_t {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

namespace Easing {
/// Eased progress for `t` in [0, 1]; `t` outside the range (or NaN) is clamped first.
inline float Evaluate(Ease ease, float t);
std::string_view Name(Ease ease);
}  // namespace Easing

// ---- implementation ---------------------------------------------------------------------------

namespace Easing::detail {

inline constexpr float kBack = 1.70158f;
inline constexpr float kBackInOut = kBack * 1.525f;
inline constexpr float kElastic = 2.0f * kPi / 3.0f;
inline constexpr float kElasticInOut = 2.0f * kPi / 4.5f;

inline float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// sin(x) for x in [0, π/2], Taylor to x^11 (within 6e-8 there) in Estrin's order for a short
// dependency chain: several times faster than libm, and Sine is the most common UI family.
inline float SinQuadrant(float x) {
  float x2 = x * x, x4 = x2 * x2, x8 = x4 * x4;
  float p01 = 1.0f - x2 * (1.0f / 6.0f);
  float p23 = 1.0f / 120.0f - x2 * (1.0f / 5040.0f);
  float p45 = 1.0f / 362880.0f - x2 * (1.0f / 39916800.0f);
  return x * (p01 + x4 * p23 + x8 * p45);
}

inline float Pow(float t, int n) {
  float r = t;
  for (int i = 1; i < n; ++i) r *= t;
  return r;
}

inline float In(int n, float t) {
  return Pow(t, n);
}
inline float Out(int n, float t) {
  return 1.0f - Pow(1.0f - t, n);
}
inline float InOut(int n, float t) {
  return t < 0.5f ? Pow(2.0f, n - 1) * Pow(t, n) : 1.0f - Pow(-2.0f * t + 2.0f, n) * 0.5f;
}

}  // namespace Easing::detail

namespace Easing::detail {

// Forced into the tween step, where it runs once per tween per frame: the call, the spills around
// it and the argument shuffling cost as much as the common curves themselves.
[[gnu::always_inline]] inline float Curve(Ease ease, float t) {
  // The endpoints are answered here so that every curve lands exactly, whatever its rounding.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return In(2, t);
    case Ease::OutQuad:
      return Out(2, t);
    case Ease::InOutQuad:
      return InOut(2, t);
    case Ease::InCubic:
      return In(3, t);
    case Ease::OutCubic:
      return Out(3, t);
    case Ease::InOutCubic:
      return InOut(3, t);
    case Ease::InQuart:
      return In(4, t);
    case Ease::OutQuart:
      return Out(4, t);
    case Ease::InOutQuart:
      return InOut(4, t);
    case Ease::InQuint:
      return In(5, t);
    case Ease::OutQuint:
      return Out(5, t);
    case Ease::InOutQuint:
      return InOut(5, t);
    // 1 - cos(a) = 2 sin²(a/2), which keeps every argument inside the first quadrant.
    case Ease::InSine: {
      float s = SinQuadrant(t * kPi * 0.25f);
      return 2.0f * s * s;
    }
    case Ease::OutSine:
      return SinQuadrant(t * kPi * 0.5f);
    case Ease::InOutSine: {
      float s = SinQuadrant(t * kPi * 0.5f);
      return s * s;
    }
    case Ease::InExpo:
      return std::exp2(10.0f * t - 10.0f);
    case Ease::OutExpo:
      return 1.0f - std::exp2(-10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::exp2(20.0f * t - 10.0f) * 0.5f
                      : (2.0f - std::exp2(-20.0f * t + 10.0f)) * 0.5f;
    case Ease::InCirc:
      return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc:
      return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
      return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) * 0.5f
                      : (std::sqrt(1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f)) + 1.0f) * 0.5f;
    case Ease::InBack:
      return (kBack + 1.0f) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      float u = t - 1.0f;
      return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack: {
      if (t < 0.5f) {
        float u = 2.0f * t;
        return u * u * ((kBackInOut + 1.0f) * u - kBackInOut) * 0.5f;
      }
      float u = 2.0f * t - 2.0f;
      return (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f) * 0.5f;
    }
    case Ease::InElastic:
      return -std::exp2(10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * kElastic);
    case Ease::OutElastic:
      return std::exp2(-10.0f * t) * std::sin((t * 10.0f - 0.75f) * kElastic) + 1.0f;
    case Ease::InOutElastic:
      return t < 0.5f ? -(std::exp2(20.0f * t - 10.0f) *
                          std::sin((20.0f * t - 11.125f) * kElasticInOut)) *
                            0.5f
                      : std::exp2(-20.0f * t + 10.0f) *
                                std::sin((20.0f * t - 11.125f) * kElasticInOut) * 0.5f +
                            1.0f;
    case Ease::InBounce:
      return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) * 0.5f
                      : (1.0f + OutBounce(2.0f * t - 1.0f)) * 0.5f;
  }
  return t;
}

}  // namespace Easing::detail

inline float Easing::Evaluate(Ease ease, float t) {
  return detail::Curve(ease, t);
}

}  // namespace Tarvio::Engine
