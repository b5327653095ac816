// Content JSON: the quick one-pass reader against the full parser. Any document the quick reader
// accepts, the full parser must read to the same value, down to the kind of every number; what
// the quick reader gives up on is left to the full parser.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/core/Json.h"
#include "platform/resources/JsonText.h"

using Tarvio::Engine::Json;

namespace {

bool Same(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::object: {
      if (a.size() != b.size()) return false;
      for (auto it = a.begin(); it != a.end(); ++it) {
        auto other = b.find(it.key());
        if (other == b.end() || !Same(*it, *other)) return false;
      }
      return true;
    }
    case Json::value_t::array:
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i)
        if (!Same(a[i], b[i])) return false;
      return true;
    case Json::value_t::number_float: {
      // Bit for bit: the same double, -0.0 and 0.0 told apart.
      double x = a.get<double>(), y = b.get<double>();
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default: return a == b;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Json quick;
  if (!Tarvio::Engine::ReadPlainJson(text, 64, quick)) return 0;
  Json full = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (full.is_discarded() || !Same(quick, full)) __builtin_trap();
  return 0;
}
