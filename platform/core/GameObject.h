#pragma once
// A named, tagged node of a scene (or of a template) with a transform and components.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace Tarvio::Engine {

class World;
class RectTransform;

class GameObject final : public Object {
 public:
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void tag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }

  bool activeSelf() const { return active_; }
  /// Active, every parent active, and part of a scene (templates are never active).
  bool activeInHierarchy() const;
  void SetActive(bool active);
  /// Lives outside the scene as a template: no lifecycle calls, fields can still be changed.
  bool isTemplate() const { return template_; }
  bool destroyed() const { return destroyed_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return *world_; }

  /// Adds a component; in an active scene object it is created and enabled before this returns.
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    return static_cast<T*>(
        AddComponent(std::unique_ptr<Component>(new T(std::forward<A>(args)...))));
  }
  Component* AddComponent(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// First T on this object or below it, depth-first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy() && !template_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children())
      if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  /// First T on this object or on a parent, nearest first.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
      const GameObject& go = t->gameObject();
      if (!includeInactive && !go.activeInHierarchy() && !go.template_) continue;
      if (auto* c = go.GetComponent<T>()) return c;
    }
    return nullptr;
  }
  /// Every live component, in the order they were added.
  std::vector<Component*> components() const;
  /// Calls `f` with each live component, in the order they were added, without a list made for
  /// it. `f` must not add or destroy components; take handles first where it might.
  template <class F>
  void ForEachComponent(F&& f) const {
    for (auto& c : components_)
      if (!c->destroyed_) f(c.get());
  }

  /// A descendant (not this object) with this name, searched depth-first through the whole tree.
  GameObject* FindDescendant(std::string_view name) const;

  /// The object's enabled RectTransform, kept by the UI toolkit (RectTransform's OnEnable and
  /// OnDisable) so its per-frame walk reaches it without a component search.
  RectTransform* uiRect() const { return uiRect_; }
  void uiRect(RectTransform* rect) { uiRect_ = rect; }

 private:
  friend class World;
  friend class Instantiator;
  friend class Component;
  GameObject(World& world, std::string name, bool isTemplate);

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy() && !template_) return;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* child : transform_.children())
      child->gameObject().CollectInChildren<T>(out, includeInactive);
  }

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  // What the frame's walks read of every object sits together, just before the transform.
  RectTransform* uiRect_ = nullptr;
  // activeInHierarchy() as of the world's activation epoch activeEpoch_ (never yet: ~0).
  mutable uint64_t activeEpoch_ = ~uint64_t{0};
  mutable bool activeCached_ = false;
  bool active_ = true;
  bool template_ = false;
  bool destroyed_ = false;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  size_t worldIndex_ = 0;  // slot in the world's object list
};

}  // namespace Tarvio::Engine
