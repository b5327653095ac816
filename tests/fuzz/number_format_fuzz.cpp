// The compact number format: any float (NaN, infinities, denormals, the ends of the range).
// Its text is short and never empty, whatever the value.

#include <cstring>

#include "game/economy/ExtensionMethods.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Tarvio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(float)) return 0;
  float value;
  std::memcpy(&value, data, sizeof value);
  std::string text = ExtensionMethods::ConvertFloat(value);
  if (text.empty() || text.size() > 32) __builtin_trap();
  return 0;
}
