#pragma once
// Behaviour attached to a game object. The engine calls the lifecycle hooks below in this order:
// OnCreate (when the object first becomes active in a scene), OnEnable, OnStart (once, before the
// first update), then every frame OnFixedUpdate / OnUpdate / OnLateUpdate, and OnDisable /
// OnDestroy on the way out.

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Coroutine.h"
#include "platform/core/Fields.h"
#include "platform/core/Object.h"

namespace Tarvio::Engine {

class GameObject;
class Transform;
class World;
class Collider;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *gameObject_; }
  // Kept beside the owner: read by nearly every hook, every frame.
  Transform& transform() const { return *transform_; }
  World& world() const { return *world_; }

  bool enabled() const { return enabled_; }
  void enabled(bool value);
  /// Enabled, on an object active in a scene, and not destroyed.
  bool isActiveAndEnabled() const;

  /// The registered type name, as content files spell it.
  virtual std::string_view TypeName() const = 0;
  /// Lists the data-set fields once; see Fields.h.
  virtual void VisitFields(FieldVisitor&) {}

  // Lifecycle hooks, in the order the engine calls them.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnFixedUpdate() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}

  /// Starts a routine owned by this component; it runs to its first wait before this returns.
  /// Refused (null handle, warning) when the object is not active in a scene.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  /// A new, default-constructed component of the same dynamic type (for copying).
  virtual Component* NewSameType() const = 0;

  /// Per-frame hooks a component type overrides, as a set of these bits. The world asks once,
  /// when the component first goes live, and walks each phase only over components that have it.
  enum Phase : uint8_t { kFixedUpdatePhase = 1, kUpdatePhase = 2, kLateUpdatePhase = 4 };
  /// Every phase unless TARVIO_COMPONENT narrows it to the hooks the type overrides.
  virtual uint8_t UpdatePhases() const {
    return kFixedUpdatePhase | kUpdatePhase | kLateUpdatePhase;
  }

 private:
  friend class GameObject;
  friend class World;
  friend class Instantiator;
  friend class RoutineScheduler;

  /// Attaches to `owner` (once, before any lifecycle call).
  void Attach(GameObject& owner);

  GameObject* gameObject_ = nullptr;
  Transform* transform_ = nullptr;  // the owner's
  World* world_ = nullptr;          // the owner's
  bool enabled_ = true;
  bool created_ = false;              // OnCreate ran
  bool started_ = false;              // OnStart ran
  bool live_ = false;                 // OnEnable delivered, no OnDisable since
  bool destroyed_ = false;            // on its way out; invisible to queries
  int listIndex_ = -1;                // slot in the world's pending-start or live list
  int phaseIndex_[3] = {-1, -1, -1};  // slot in each per-phase list, or -1
  uint8_t phases_ = 0;                // UpdatePhases(), once phasesKnown_
  bool phasesKnown_ = false;
  std::vector<RoutineHandle> routines_;
};

namespace detail {
/// Adds a concrete type to the registry of types content files may name. Called by
/// TARVIO_COMPONENT during static initialisation; always true.
bool RegisterComponentType(std::string_view name, Component* (*make)());

// The phases whose hook types (those of &Type::OnFixedUpdate and the like) are no longer
// Component's own: the type, or a base between, overrides them.
template <class Fixed, class Update, class Late>
constexpr uint8_t OverriddenPhases() {
  using Own = void (Component::*)();
  return (std::is_same_v<Fixed, Own> ? 0 : Component::kFixedUpdatePhase) |
         (std::is_same_v<Update, Own> ? 0 : Component::kUpdatePhase) |
         (std::is_same_v<Late, Own> ? 0 : Component::kLateUpdatePhase);
}
}  // namespace detail

/// Declares the boilerplate of a concrete component type: its type name, its factory, the
/// per-frame hooks it overrides, and its entry in the ComponentRegistry. This line is all a new
/// type needs to be named by content files: it registers itself when the program starts (the
/// layers are linked whole, so a type only content names is never left out).
#define TARVIO_COMPONENT(Type)                                                       \
 public:                                                                             \
  static constexpr std::string_view kTypeName = #Type;                               \
  static ::Tarvio::Engine::Component* NewOfType() {                                  \
    return new Type();                                                               \
  }                                                                                  \
  static inline const bool kTypeRegistered =                                         \
      ::Tarvio::Engine::detail::RegisterComponentType(kTypeName, &Type::NewOfType);  \
  std::string_view TypeName() const override {                                       \
    return kTypeName;                                                                \
  }                                                                                  \
  ::Tarvio::Engine::Component* NewSameType() const override {                        \
    return new Type();                                                               \
  }                                                                                  \
  ::std::uint8_t UpdatePhases() const override {                                     \
    using Self = Type;                                                               \
    constexpr ::std::uint8_t phases =                                                \
        ::Tarvio::Engine::detail::OverriddenPhases<decltype(&Self::OnFixedUpdate),   \
                                                   decltype(&Self::OnUpdate),        \
                                                   decltype(&Self::OnLateUpdate)>(); \
    return phases;                                                                   \
  }                                                                                  \
                                                                                     \
 private:

}  // namespace Tarvio::Engine
