#pragma once
// The animators of one world: steps every live animator in the animate phase by the frame's game
// time, and keeps the controllers loaded through Resources, one copy per path.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/core/WorldSystem.h"

namespace Tarvio::Engine {

class Animator;
class World;

class Animators final : public WorldSystem {
 public:
  explicit Animators(World& world) : world_(world) {}

  /// The world's animator system, added on first use.
  static Animators& Of(World& world);

  /// The controller at resource path `path` ("Animators/Goblin"), loaded once. Null when it is
  /// missing or bad; the reasons are logged as errors (once per path) and kept in errors().
  std::shared_ptr<const AnimatorController> Load(std::string_view path);
  /// The error lines of the last Load that failed for the first time.
  const std::vector<std::string>& errors() const { return errors_; }
  /// Forgets loaded controllers; animators keep the ones they hold.
  void Unload() { cache_.clear(); }

  void OnAnimate(World& world) override;

 private:
  friend class Animator;
  void Add(Animator* animator);
  void Remove(Animator* animator);

  World& world_;
  std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> cache_;
  std::vector<std::string> errors_;
  struct Entry {
    Animator* animator;  // identity for removal, which may come after its handle is released
    Ref<Animator> ref;
  };
  std::vector<Entry> live_;  // in the order they were enabled; a null animator is a free slot
  size_t holes_ = 0;
};

}  // namespace Tarvio::Engine
