/*
 * Keeps a scene object's activity and its component list in step with the world. Changes are
 * stored on the object or component first, and the world is then told through RefreshActivation or
 * RefreshComponent, which templates and destroyed objects skip. Activity itself is worked out on
 * demand by walking up the parents, and component checks go through the owner's kept answer.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Tarvio::Engine {

GameObject::GameObject(World& world, std::string name, bool isTemplate)
    : world_(&world), name_(std::move(name)), template_(isTemplate), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  // Asked many times a frame (every isActiveAndEnabled): the answer is kept until the world's
  // activation epoch moves, and a parent's kept answer serves all of its children.
  const uint64_t epoch = world_->activationEpoch_;
  // Equal epochs are the whole validity test, so a change to anything read below must also advance
  // the epoch or a stale answer stays.
  if (activeEpoch_ == epoch) return activeCached_;
  bool active = !template_ && active_ && !destroyed_;
  if (active)
    if (const Transform* p = transform_.parent_) active = p->gameObject_->activeInHierarchy();
  activeCached_ = active;
  activeEpoch_ = epoch;
  return active;
}

void GameObject::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  // Moved before the refresh, so activeInHierarchy() asked during it recomputes.
  ++world_->activationEpoch_;
  if (!template_ && !destroyed_) world_->RefreshActivation(*this);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  assert(component && "AddComponent with no component");
  // Taken now because the move below empties `component`.
  Component* c = component.get();
  c->Attach(*this);
  components_.push_back(std::move(component));
  ++world_->structureEpoch_;
  if (!template_ && !destroyed_) world_->RefreshComponent(*c, activeInHierarchy());
  return c;
}

std::vector<Component*> GameObject::components() const {
  std::vector<Component*> out;
  out.reserve(components_.size());
  for (auto& c : components_)
    if (!c->destroyed_) out.push_back(c.get());
  return out;
}

GameObject* GameObject::FindDescendant(std::string_view name) const {
  for (Transform* child : transform_.children()) {
    GameObject& go = child->gameObject();
    // Skips the whole subtree, not just this object.
    if (go.destroyed_) continue;
    // Tested before descending, yet a deeper match can beat a later sibling: with children A
    // (holding X) and X, the X under A is returned.
    if (go.name_ == name) return &go;
    if (GameObject* found = go.FindDescendant(name)) return found;
  }
  return nullptr;
}

// ---- Component ------------------------------------------------------------------------------

void Component::Attach(GameObject& owner) {
  gameObject_ = &owner;
  transform_ = &owner.transform_;
  world_ = owner.world_;
}

void Component::enabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // Before Attach there is no owner, so only the flag is stored; AddComponent's refresh comes
  // later.
  if (gameObject_ && !gameObject_->template_ && !destroyed_)
    gameObject_->world_->RefreshComponent(*this, gameObject_->activeInHierarchy());
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
  World::Scope scope(world());
  // The component must already be attached. `enabled_` is not tested, so a disabled component on
  // an active object can still start routines.
  if (destroyed_ || !gameObject_->activeInHierarchy()) {
    Log::Warning("Routine '" + std::string(TypeName()) +
                 "' couldn't be started because the game object '" + gameObject_->name() +
                 "' is inactive");
    return {};
  }
  return world().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
  world().routines().Stop(handle);
}

void Component::StopAllRoutines() {
  world().routines().StopAllOwnedBy(*this);
}

}  // namespace Tarvio::Engine
