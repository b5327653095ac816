#pragma once
// Statics kept by higher layers (shared references, singletons, static events) register a reset
// here; tearing a world down runs them all, so one process can build many worlds.

#include <functional>

namespace Tarvio::Engine {

class StaticReset {
 public:
  /// Registers `reset` once per `key` (any stable address, usually the static itself).
  static void Register(const void* key, std::function<void()> reset);
  static void RunAll();
};

}  // namespace Tarvio::Engine
