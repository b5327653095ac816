/*
 * Gives an easing curve's text name by using its enum value as a table index.
 */
#include "platform/tween/Easing.h"

namespace Tarvio::Engine::Easing {

std::string_view Name(Ease ease) {
  // Must keep the exact order of Ease; a missing entry would still compile and leave the last name
  // empty.
  static constexpr std::string_view kNames[kEaseCount] = {
      "Linear",     "InQuad",    "OutQuad",    "InOutQuad",    "InCubic",  "OutCubic",
      "InOutCubic", "InQuart",   "OutQuart",   "InOutQuart",   "InQuint",  "OutQuint",
      "InOutQuint", "InSine",    "OutSine",    "InOutSine",    "InExpo",   "OutExpo",
      "InOutExpo",  "InCirc",    "OutCirc",    "InOutCirc",    "InBack",   "OutBack",
      "InOutBack",  "InElastic", "OutElastic", "InOutElastic", "InBounce", "OutBounce",
      "InOutBounce"};
  auto i = static_cast<int>(ease);
  return i >= 0 && i < kEaseCount ? kNames[i] : "Unknown";
}

}  // namespace Tarvio::Engine::Easing
