#pragma once
// Statics kept by higher layers (shared references, singletons, static events) register a reset
// here, so one process can build many worlds. A reset belongs to the world that was current when
// it was registered (World::Current: the world whose objects were being called back) and runs
// when that world is torn down; tearing down another world leaves it alone. Registering a key
// again from another world hands it over: the static now holds that world's value. A reset
// registered while no world is alive belongs to the process and runs when the last world goes.

#include <functional>

namespace Tarvio::Engine {

class World;

class StaticReset {
 public:
  /// Registers `reset` once per `key` (any stable address, usually the static itself); a second
  /// registration of a pending key keeps the first function and moves it to the current world.
  static void Register(const void* key, std::function<void()> reset);
  /// Runs, once, the resets `world` owns, and with `lastWorld` those of the process too.
  static void RunFor(const World& world, bool lastWorld);
};

}  // namespace Tarvio::Engine
