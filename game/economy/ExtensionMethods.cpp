#include "game/economy/ExtensionMethods.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace Tarvio {

namespace {

// "", k, M, B, T, then aa..az and ba..bz.
constexpr size_t kSuffixCount = 57;
constexpr std::array<std::array<char, 3>, kSuffixCount> MakeSuffixes() {
  std::array<std::array<char, 3>, kSuffixCount> s{};
  s[1] = {'k', 0, 0};
  s[2] = {'M', 0, 0};
  s[3] = {'B', 0, 0};
  s[4] = {'T', 0, 0};
  for (int i = 0; i < 52; ++i)
    s[5 + i] = {static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26), 0};
  return s;
}
constexpr auto kSuffixes = MakeSuffixes();

}  // namespace

std::string ExtensionMethods::ConvertFloat(float score) {
  char buf[64];
  // No unit for these; an infinity would otherwise run off the end of the suffix table.
  if (!std::isfinite(score))
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, score).ptr);
  float s = score;
  size_t i = 0;
  while (i + 1 < kSuffixCount && s >= 900.0f) {
    s = std::floor(s / 100.0f) / 10.0f;
    ++i;
  }
  // to_chars never consults the locale, so the separator is always a point. The loop leaves
  // the nearest float to a whole number of tenths, which one rounded decimal prints exactly.
  std::to_chars_result r =
      s == std::floor(s) ? std::to_chars(buf, buf + sizeof buf, s, std::chars_format::fixed, 0)
                         : std::to_chars(buf, buf + sizeof buf, s, std::chars_format::fixed, 1);
  std::string out(buf, r.ptr);
  out += std::string_view(kSuffixes[i].data());
  return out;
}

}  // namespace Tarvio
