#include "platform/core/StaticReset.h"

#include <utility>
#include <vector>

#include "platform/core/World.h"

namespace Tarvio::Engine {

namespace {
struct Entry {
  const void* key;
  std::function<void()> reset;
  const World* owner;  // null: registered while no world was alive
};

std::vector<Entry>& Resets() {
  static std::vector<Entry> r;
  return r;
}
}  // namespace

void StaticReset::Register(const void* key, std::function<void()> reset) {
  const World* owner = World::Current();
  for (Entry& e : Resets())
    if (e.key == key) {
      e.owner = owner;
      return;
    }
  Resets().push_back({key, std::move(reset), owner});
}

void StaticReset::RunFor(const World& world, bool lastWorld) {
  // Taken out before running: a reset may register again (for a world still alive).
  std::vector<Entry> due;
  auto& all = Resets();
  for (size_t i = 0; i < all.size();) {
    if (all[i].owner == &world || (lastWorld && !all[i].owner)) {
      due.push_back(std::move(all[i]));
      all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  for (Entry& e : due) e.reset();
}

}  // namespace Tarvio::Engine
