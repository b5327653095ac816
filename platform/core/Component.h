#pragma once
// Behaviour attached to a game object. The engine calls the lifecycle hooks below in this order:
// OnCreate (when the object first becomes active in a scene), OnEnable, OnStart (once, before the
// first update), then every frame OnFixedUpdate / OnUpdate / OnLateUpdate, and OnDisable /
// OnDestroy on the way out.

#include <string_view>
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
  Transform& transform() const;
  World& world() const;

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

 private:
  friend class GameObject;
  friend class World;
  friend class Instantiator;
  friend class RoutineScheduler;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;     // OnCreate ran
  bool started_ = false;     // OnStart ran
  bool live_ = false;        // OnEnable delivered, no OnDisable since
  bool destroyed_ = false;   // on its way out; invisible to queries
  int listIndex_ = -1;       // slot in the world's pending-start or update list
  std::vector<RoutineHandle> routines_;
};

/// Declares the boilerplate of a concrete component type: its type name and its factory.
#define TARVIO_COMPONENT(Type)                                                                  \
 public:                                                                                        \
  static constexpr std::string_view kTypeName = #Type;                                          \
  std::string_view TypeName() const override { return kTypeName; }                              \
  ::Tarvio::Engine::Component* NewSameType() const override { return new Type(); }              \
                                                                                                \
 private:

}  // namespace Tarvio::Engine
