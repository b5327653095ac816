#pragma once
// A scene with its objects, clocks, random source, routines and systems, and the frame loop:
//
//   pending OnStarts → fixed steps of 0.02 s game time (OnFixedUpdate, physics, triggers) →
//   OnUpdate → routines waiting for a frame, a time or a condition → tweens/animators →
//   OnLateUpdate → render → end-of-frame routines → removal of destroyed objects.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Time.h"
#include "platform/core/WorldSystem.h"

namespace Tarvio::Engine {

struct WorldConfig {
  uint64_t seed = 1;
};

class World {
 public:
  explicit World(WorldConfig config = {});
  /// Destroys every object (OnDisable/OnDestroy), ends the routines and systems, and resets
  /// the statics this world installed (see StaticReset).
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The world whose objects are being called back: Step, the lifecycle calls of creation,
  /// activation and destruction, routines, pause, quit and teardown make their world current
  /// while they run, so Time, Random and the statics a component installs resolve through the
  /// component's own world even while other worlds live. Outside any of them, the most recently
  /// created world still alive; null when there is none.
  static World* Current();

  /// Makes `world` current for the life of the scope; scopes nest.
  class Scope {
   public:
    explicit Scope(World& world);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    World* previous_;
  };

  // ---- objects ----
  /// A new active object in the scene (or under `parent`, which may be a template's object).
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  /// A new template root: outside the scene, never gets lifecycle calls.
  GameObject* CreateTemplate(std::string name);
  /// Copies `original` (a template or a scene object) into the scene at a world pose.
  GameObject* Instantiate(const GameObject& original, Vec3 position, const Quat& rotation,
                          Transform* parent = nullptr);
  /// Copies `original` under `parent` keeping its local pose.
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
  /// Marks for destruction at the end of this frame, or once `delay` seconds of game time passed.
  void Destroy(GameObject* object, float delay = 0.0f);
  void Destroy(Component* component, float delay = 0.0f);
  /// Destroys at once: callbacks run now and every handle reads null when this returns.
  void DestroyImmediate(GameObject* object);
  void DestroyImmediate(Component* component);

  // ---- queries ----
  std::vector<GameObject*> roots() const;
  std::vector<GameObject*> templates() const;
  GameObject* Find(std::string_view name) const;  // first scene object with this name
  GameObject* FindWithTag(std::string_view tag) const;
  /// Moves on whenever an existing object may have gained or lost an ancestor or a component
  /// (reparenting, adding a component, destroying one), so caches of what sits above or on an
  /// object can tell when to look again. Objects made since were never seen by such a cache.
  uint64_t structureEpoch() const { return structureEpoch_; }
  /// Moves on only when an existing object moves to another parent (SetParent): rarer than the
  /// structure epoch, for caches of what sits below an object.
  uint64_t reparentEpoch() const { return reparentEpoch_; }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Transform* r : sceneRootList())
      if (auto* t = r->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Transform* r : sceneRootList()) {
      auto part = r->gameObject().GetComponentsInChildren<T>(includeInactive);
      out.insert(out.end(), part.begin(), part.end());
    }
    return out;
  }
  size_t objectCount() const { return objects_.size(); }
  /// The watched transforms that changed since the last call (see Transform::Watch), each once,
  /// into `out` (cleared first); the list starts over.
  void TakeMovedTransforms(std::vector<Transform*>& out);

  // ---- frame loop ----
  /// Runs one frame of `realDeltaSeconds` of real time (scaled by timeScale for game time).
  void Step(double realDeltaSeconds);
  /// The headless runner: `frames` frames of `frameSeconds` each, for game and real time alike.
  void RunFrames(int frames, double frameSeconds = 1.0 / 60.0);
  void SendApplicationPause(bool paused);
  void SendApplicationQuit();

  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  Random& random() { return random_; }
  RoutineScheduler& routines() { return routines_; }

  // ---- systems ----
  template <class T, class... A>
  T& AddSystem(A&&... args) {
    auto s = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *s;
    systems_.push_back({std::type_index(typeid(T)), std::move(s)});
    return ref;
  }
  template <class T>
  T* GetSystem() const {
    // Looked up many times a frame: match the type's own record first (a pointer compare),
    // and only then by the full comparison, which may compare names.
    const std::type_index want(typeid(T));
    for (auto& [type, s] : systems_)
      if (type.name() == want.name()) return static_cast<T*>(s.get());
    for (auto& [type, s] : systems_)
      if (type == want) return static_cast<T*>(s.get());
    return nullptr;
  }
  /// The system of type T, added with `args` when the world has none yet.
  template <class T, class... A>
  T& GetOrAddSystem(A&&... args) {
    if (T* s = GetSystem<T>()) return *s;
    return AddSystem<T>(std::forward<A>(args)...);
  }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  friend class Instantiator;

  // Component lists walked by the frame. Removal leaves a null hole, squeezed out later; order
  // is start order (re-enabled components go to the back).
  struct ComponentList {
    std::vector<Component*> items;
    size_t holes = 0;
  };

  GameObject* NewObject(std::string name, bool isTemplate);
  /// `parent`, or null (with an error) when it is already gone: a raw pointer to a destroyed
  /// object stays readable until the frame ends, but nothing may be attached to it.
  static Transform* UsableParent(Transform* parent, std::string_view what, const std::string& name);
  void AttachRoot(GameObject& go);
  void DetachFromParent(GameObject& go);
  void Reparent(Transform& child, Transform* newParent, bool worldPositionStays);
  /// Brings every component under `root` in line with its object's active state.
  void RefreshActivation(GameObject& root);
  /// RefreshActivation with `active`, the object's activeInHierarchy() as of now.
  void RefreshTree(GameObject& go, bool active);
  void RefreshComponent(Component& c, bool objectActive);
  void AddToLists(Component& c);
  void RemoveFromLists(Component& c);
  void CompactLists();
  void RunPendingStarts();
  void RunDueDestroys();
  void DestroyObjectNow(GameObject& go);
  void DestroyComponentNow(Component& c);
  void FlushGraveyard();
  void SettleDetaches();
  void SettleRoots() const {
    if (rootPendingRemovals_ != 0) SettleRootsNow();
  }
  void SettleRootsNow() const;
  const std::vector<Transform*>& sceneRootList() const {
    SettleRoots();
    return sceneRoots_;
  }
  template <class F>
  void ForEachIn(ComponentList& list, F&& f);
  /// Every enabled component on an active object, started or not (pause and quit).
  template <class F>
  void ForEachLiveOrPending(F&& f);

  TimeState time_;
  Random random_;
  RoutineScheduler routines_;

  std::vector<GameObject*> objects_;  // every object, scene and templates; owned
  // Read through sceneRootList(): destroyed roots may wait in it for their deferred removal.
  mutable std::vector<Transform*> sceneRoots_;
  mutable uint32_t rootPendingRemovals_ = 0;
  std::vector<Transform*> templateRoots_;
  // Parents whose children lists still hold destroyed children (deferred removal, see
  // DetachFromParent); settled when the destroy batch ends and before the graveyard is freed.
  std::vector<Transform*> pendingDetachParents_;
  bool deferDetach_ = false;
  ComponentList pendingStart_;
  ComponentList liveList_;  // every started, live component (pause and quit)
  // Those of liveList_ that override OnFixedUpdate / OnUpdate / OnLateUpdate, in its order.
  ComponentList phaseLists_[3];
  int iterating_ = 0;
  // Bumped whenever an existing object's activeInHierarchy may have changed (SetActive,
  // reparenting, destruction), so activation walks can tell when callbacks left it alone.
  uint64_t activationEpoch_ = 0;
  uint64_t structureEpoch_ = 0;
  uint64_t reparentEpoch_ = 0;
  // Watched transforms that changed; null where one lost its last watch meanwhile.
  std::vector<Transform*> movedTransforms_;
  // Snapshots of object trees being walked, as a stack: a nested walk pushes above and pops back.
  std::vector<GameObject*> walkScratch_;

  struct DestroyRequest {
    HandleId target;
    double dueTime;
    uint64_t serial;  // order of the requests
    // The heap's order: the later request sinks.
    static bool Later(const DestroyRequest& a, const DestroyRequest& b) {
      return a.dueTime != b.dueTime ? a.dueTime > b.dueTime : a.serial > b.serial;
    }
  };
  void QueueDestroy(HandleId target, double dueTime);
  std::vector<DestroyRequest> destroyQueue_;  // a heap on DestroyRequest::Later
  uint64_t destroySerial_ = 0;
  std::vector<GameObject*> graveyardObjects_;
  std::vector<std::pair<HandleId, Component*>> graveyardComponents_;  // owner handle, component
  std::vector<GameObject*> spareObjects_;
  std::vector<std::pair<HandleId, Component*>> spareComponents_;

  std::vector<std::pair<std::type_index, std::unique_ptr<WorldSystem>>> systems_;
};

/// Shortcuts through the object's own world.
inline GameObject* Instantiate(const GameObject& original, Vec3 position, const Quat& rotation,
                               Transform* parent = nullptr) {
  return original.world().Instantiate(original, position, rotation, parent);
}
inline GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr) {
  return original.world().Instantiate(original, parent);
}
inline void Destroy(GameObject* object, float delay = 0.0f) {
  if (object) object->world().Destroy(object, delay);
}
inline void Destroy(Component* component, float delay = 0.0f) {
  if (component) component->world().Destroy(component, delay);
}

}  // namespace Tarvio::Engine
