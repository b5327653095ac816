#pragma once
// Robert Penner's easing curves. Each maps progress 0 → 0 and 1 → 1 exactly; Back and Elastic
// leave [0, 1] on the way, Bounce stays inside it.

#include <cstdint>
#include <string_view>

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
float Evaluate(Ease ease, float t);
std::string_view Name(Ease ease);
}  // namespace Easing

}  // namespace Tarvio::Engine
