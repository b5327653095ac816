#include "platform/core/StaticReset.h"

#include <utility>
#include <vector>

namespace Tarvio::Engine {

namespace {
std::vector<std::pair<const void*, std::function<void()>>>& Resets() {
  static std::vector<std::pair<const void*, std::function<void()>>> r;
  return r;
}
}  // namespace

void StaticReset::Register(const void* key, std::function<void()> reset) {
  for (auto& [k, fn] : Resets())
    if (k == key) return;
  Resets().emplace_back(key, std::move(reset));
}

void StaticReset::RunAll() {
  auto copy = Resets();
  for (auto& [k, fn] : copy) fn();
}

}  // namespace Tarvio::Engine
