// The compact number format: any float (NaN, infinities, denormals, the ends of the range).
// Its text is never empty, and for a balance (finite, not negative) at most "899.9" and a unit.

#include <cmath>
#include <cstring>

#include "game/economy/ExtensionMethods.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Tarvio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(float)) return 0;
  float value;
  std::memcpy(&value, data, sizeof value);
  std::string text = ExtensionMethods::ConvertFloat(value);
  if (text.empty()) __builtin_trap();
  if (std::isfinite(value) && value >= 0 && text.size() > 7) __builtin_trap();
  return 0;
}
