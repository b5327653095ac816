#include "platform/core/World.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/StaticReset.h"

namespace Tarvio::Engine {

namespace {
World* gCurrent = nullptr;
}

World::World(WorldConfig config) : random_(config.seed), routines_(time_) {
  previous_ = gCurrent;
  gCurrent = this;
}

World::~World() {
  tearingDown_ = true;
  // Scene objects go the usual way (OnDisable, OnDestroy); templates get no calls.
  while (!sceneRoots_.empty()) DestroyObjectNow(sceneRoots_.back()->gameObject());
  while (!templateRoots_.empty()) DestroyObjectNow(templateRoots_.back()->gameObject());
  routines_.StopAll();
  FlushGraveyard();
  // Systems last-in first-out: later ones may rely on earlier ones.
  while (!systems_.empty()) systems_.pop_back();
  for (GameObject* go : objects_) delete go;  // stragglers created during teardown
  objects_.clear();
  StaticReset::RunAll();
  if (gCurrent == this) gCurrent = previous_;
}

World* World::Current() { return gCurrent; }

// ---- creation -------------------------------------------------------------------------------

GameObject* World::NewObject(std::string name, bool isTemplate) {
  auto* go = new GameObject(*this, std::move(name), isTemplate);
  go->worldIndex_ = objects_.size();
  objects_.push_back(go);
  return go;
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
  bool isTemplate = parent && parent->gameObject().isTemplate();
  GameObject* go = NewObject(std::move(name), isTemplate);
  if (parent) {
    go->transform_.parent_ = parent;
    parent->children_.push_back(&go->transform_);
  } else {
    AttachRoot(*go);
  }
  return go;
}

GameObject* World::CreateTemplate(std::string name) {
  GameObject* go = NewObject(std::move(name), true);
  AttachRoot(*go);
  return go;
}

void World::AttachRoot(GameObject& go) {
  (go.template_ ? templateRoots_ : sceneRoots_).push_back(&go.transform_);
}

void World::DetachFromParent(GameObject& go) {
  Transform& t = go.transform_;
  auto& list = t.parent_ ? t.parent_->children_ : (go.template_ ? templateRoots_ : sceneRoots_);
  auto it = std::find(list.begin(), list.end(), &t);
  if (it != list.end()) list.erase(it);
  t.parent_ = nullptr;
}

void World::Reparent(Transform& child, Transform* newParent, bool worldPositionStays) {
  GameObject& go = child.gameObject();
  if (go.destroyed_) return;
  if (newParent == child.parent_) return;
  if (newParent && newParent->IsChildOf(child)) {
    Log::Error("SetParent: '" + go.name() + "' cannot become a child of its own descendant");
    return;
  }
  if (newParent && newParent->gameObject().template_ != go.template_) {
    Log::Error("SetParent: '" + go.name() + "' cannot move between a template and the scene");
    return;
  }
  Vec3 pos = child.position();
  Quat rot = child.rotation();
  Vec3 scale = child.lossyScale();
  DetachFromParent(go);
  if (newParent) {
    child.parent_ = newParent;
    newParent->children_.push_back(&child);
  } else {
    AttachRoot(go);
  }
  if (worldPositionStays) {
    child.position(pos);
    child.rotation(rot);
    Vec3 ps = newParent ? newParent->lossyScale() : Vec3::One();
    auto div = [](float a, float b) { return b == 0 ? a : a / b; };
    child.localScale_ = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
  }
  if (!go.template_) RefreshActivation(go);
}

// ---- activation -----------------------------------------------------------------------------

void World::RefreshActivation(GameObject& root) {
  if (root.template_) return;
  bool active = root.activeInHierarchy();
  for (size_t i = 0; i < root.components_.size(); ++i) {
    Component& c = *root.components_[i];
    if (c.destroyed_) continue;
    RefreshComponent(c, active);
    // A callback may have changed this object's state; later components see the new one.
    active = root.activeInHierarchy();
  }
  auto children = root.transform_.children_;
  for (Transform* child : children)
    if (child->parent_ == &root.transform_) RefreshActivation(child->gameObject());
}

void World::RefreshComponent(Component& c, bool objectActive) {
  if (c.destroyed_ || c.gameObject_->template_) return;
  if (objectActive && !c.created_) {
    c.created_ = true;
    c.OnCreate();
    objectActive = c.gameObject_->activeInHierarchy();
    if (c.destroyed_) return;
  }
  bool want = objectActive && c.enabled_ && c.created_;
  if (want && !c.live_) {
    c.live_ = true;
    AddToLists(c);
    c.OnEnable();
  } else if (!want && c.live_) {
    c.live_ = false;
    RemoveFromLists(c);
    c.OnDisable();
  }
  if (!objectActive && !c.routines_.empty()) routines_.StopAllOwnedBy(c);
}

void World::AddToLists(Component& c) {
  auto& list = c.started_ ? updateList_ : pendingStart_;
  c.listIndex_ = static_cast<int>(list.size());
  list.push_back(&c);
}

void World::RemoveFromLists(Component& c) {
  if (c.listIndex_ < 0) return;
  auto& list = c.started_ ? updateList_ : pendingStart_;
  if (static_cast<size_t>(c.listIndex_) < list.size() && list[c.listIndex_] == &c) {
    list[c.listIndex_] = nullptr;
    ++listHoles_;
  }
  c.listIndex_ = -1;
}

void World::CompactLists() {
  if (iterating_ > 0 || listHoles_ == 0) return;
  for (auto* list : {&pendingStart_, &updateList_}) {
    size_t w = 0;
    for (size_t r = 0; r < list->size(); ++r) {
      Component* c = (*list)[r];
      if (!c) continue;
      c->listIndex_ = static_cast<int>(w);
      (*list)[w++] = c;
    }
    list->resize(w);
  }
  listHoles_ = 0;
}

template <class F>
void World::ForEachLive(F&& f) {
  ++iterating_;
  // Components enabled during the pass are appended and seen by it; removed ones leave holes.
  for (size_t i = 0; i < updateList_.size(); ++i)
    if (Component* c = updateList_[i]) f(*c);
  --iterating_;
  CompactLists();
}

void World::RunPendingStarts() {
  ++iterating_;
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (!c) continue;
    pendingStart_[i] = nullptr;
    ++listHoles_;
    c->started_ = true;
    c->listIndex_ = static_cast<int>(updateList_.size());
    updateList_.push_back(c);
    c->OnStart();
  }
  --iterating_;
  CompactLists();
}

// ---- frame loop -----------------------------------------------------------------------------

void World::Step(double realDt) {
  if (realDt < 0) realDt = 0;
  TimeState& t = time_;
  ++t.frameCount;
  t.unscaledDeltaTime = static_cast<float>(realDt);
  t.unscaledTime += realDt;
  double gameDt = std::min(realDt, static_cast<double>(t.maximumDeltaTime)) * t.timeScale;
  t.deltaTime = static_cast<float>(gameDt);
  t.time += gameDt;

  for (auto& [type, s] : systems_) s->OnFrameBegin(*this);
  RunPendingStarts();

  // Fixed steps: the accumulator holds game time not yet stepped; a tiny tolerance lets a frame
  // of exactly one fixed step run exactly one step despite rounding.
  const double fixedDt = t.fixedDeltaTime;
  t.accumulator += gameDt;
  int steps = 0;
  double saveTime = t.time;
  while (fixedDt > 0 && t.accumulator + 1e-9 >= fixedDt && steps < t.maxFixedStepsPerFrame) {
    t.accumulator -= fixedDt;
    if (t.accumulator < 0) t.accumulator = 0;
    t.fixedTime += fixedDt;
    t.time = t.fixedTime;
    t.inFixedStep = true;
    ForEachLive([](Component& c) { c.OnFixedUpdate(); });
    for (auto& [type, s] : systems_) s->OnFixedStep(*this, static_cast<float>(fixedDt));
    t.inFixedStep = false;
    ++steps;
  }
  t.time = saveTime;
  if (steps == t.maxFixedStepsPerFrame && t.accumulator >= fixedDt) t.accumulator = std::fmod(t.accumulator, fixedDt);

  ForEachLive([](Component& c) { c.OnUpdate(); });
  routines_.ResumeUpdatePhase();
  for (auto& [type, s] : systems_) s->OnAnimate(*this);
  ForEachLive([](Component& c) { c.OnLateUpdate(); });
  for (auto& [type, s] : systems_) s->OnRender(*this);
  routines_.ResumeEndOfFrame();
  for (auto& [type, s] : systems_) s->OnFrameEnd(*this);
  RunDueDestroys();
  FlushGraveyard();
}

void World::RunFrames(int frames, double frameSeconds) {
  for (int i = 0; i < frames; ++i) Step(frameSeconds);
}

void World::SendApplicationPause(bool paused) {
  ForEachLive([paused](Component& c) { c.OnApplicationPause(paused); });
  for (size_t i = 0; i < pendingStart_.size(); ++i)
    if (Component* c = pendingStart_[i]) c->OnApplicationPause(paused);
}

void World::SendApplicationQuit() {
  ForEachLive([](Component& c) { c.OnApplicationQuit(); });
  for (size_t i = 0; i < pendingStart_.size(); ++i)
    if (Component* c = pendingStart_[i]) c->OnApplicationQuit();
}

// ---- destruction ----------------------------------------------------------------------------

void World::Destroy(GameObject* go, float delay) {
  if (!go || go->destroyed_) return;
  go->destroyQueued_ = true;
  destroyQueue_.push_back({go->handle(), time_.time + std::max(0.0f, delay)});
}

void World::Destroy(Component* c, float delay) {
  if (!c || c->destroyed_) return;
  destroyQueue_.push_back({c->handle(), time_.time + std::max(0.0f, delay)});
}

void World::DestroyImmediate(GameObject* go) {
  if (go && !go->destroyed_) DestroyObjectNow(*go);
}

void World::DestroyImmediate(Component* c) {
  if (c && !c->destroyed_) DestroyComponentNow(*c);
}

void World::RunDueDestroys() {
  if (destroyQueue_.empty()) return;
  // Requests made by OnDestroy handlers while this runs wait for their own due time.
  std::vector<DestroyRequest> due;
  std::vector<DestroyRequest> later;
  for (auto& r : destroyQueue_) (r.dueTime <= time_.time ? due : later).push_back(r);
  destroyQueue_ = std::move(later);
  for (auto& r : due) {
    Object* o = Object::Resolve(r.target);
    if (!o) continue;
    if (auto* go = dynamic_cast<GameObject*>(o)) DestroyObjectNow(*go);
    else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponentNow(*c);
  }
}

void World::DestroyObjectNow(GameObject& root) {
  if (root.destroyed_) return;
  std::vector<GameObject*> tree;
  auto collect = [&](auto& self, GameObject& go) -> void {
    tree.push_back(&go);
    for (Transform* c : go.transform_.children_) self(self, c->gameObject());
  };
  collect(collect, root);
  for (GameObject* go : tree) go->destroyed_ = true;

  // OnDisable for everything that was live, then OnDestroy for everything that was created.
  for (GameObject* go : tree)
    for (size_t i = 0; i < go->components_.size(); ++i) {
      Component& c = *go->components_[i];
      if (c.live_) {
        c.live_ = false;
        RemoveFromLists(c);
        c.OnDisable();
      }
      if (!c.routines_.empty()) routines_.StopAllOwnedBy(c);
    }
  for (GameObject* go : tree)
    for (size_t i = 0; i < go->components_.size(); ++i) {
      Component& c = *go->components_[i];
      if (c.destroyed_) continue;
      c.destroyed_ = true;
      if (c.created_) c.OnDestroy();
      if (!c.routines_.empty()) routines_.StopAllOwnedBy(c);  // started from OnDestroy
    }

  // Handlers may have added children or components meanwhile: take the tree as it is now.
  tree.clear();
  collect(collect, root);
  DetachFromParent(root);
  for (GameObject* go : tree) {
    go->destroyed_ = true;
    for (auto& c : go->components_) {
      c->destroyed_ = true;
      c->live_ = false;
      RemoveFromLists(*c);
      c->ReleaseHandle();
    }
    go->transform_.ReleaseHandle();
    go->ReleaseHandle();
    // Unlink from the world's list by swapping with the last entry.
    size_t idx = go->worldIndex_;
    if (idx < objects_.size() && objects_[idx] == go) {
      objects_[idx] = objects_.back();
      objects_[idx]->worldIndex_ = idx;
      objects_.pop_back();
    }
    graveyardObjects_.push_back(go);
  }
  CompactLists();
}

void World::DestroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  if (c.live_) {
    c.live_ = false;
    RemoveFromLists(c);
    c.OnDisable();
  }
  c.destroyed_ = true;
  if (!c.routines_.empty()) routines_.StopAllOwnedBy(c);
  if (c.created_) c.OnDestroy();
  if (!c.routines_.empty()) routines_.StopAllOwnedBy(c);
  graveyardComponents_.emplace_back(c.gameObject_->handle(), &c);
  c.ReleaseHandle();
  CompactLists();
}

void World::FlushGraveyard() {
  if (iterating_ > 0) return;
  // Components first: their owner may be in the object graveyard too (then it frees them).
  for (auto& [owner, c] : graveyardComponents_) {
    GameObject* go = dynamic_cast<GameObject*>(Object::Resolve(owner));
    if (!go) continue;  // the owner is dead too and frees its components itself
    auto& v = go->components_;
    for (auto it = v.begin(); it != v.end(); ++it)
      if (it->get() == c) {
        v.erase(it);
        break;
      }
  }
  graveyardComponents_.clear();
  for (GameObject* go : graveyardObjects_) delete go;
  graveyardObjects_.clear();
}

std::vector<GameObject*> World::roots() const {
  std::vector<GameObject*> out;
  for (Transform* t : sceneRoots_) out.push_back(&t->gameObject());
  return out;
}

std::vector<GameObject*> World::templates() const {
  std::vector<GameObject*> out;
  for (Transform* t : templateRoots_) out.push_back(&t->gameObject());
  return out;
}

namespace {
GameObject* FindIn(const std::vector<Transform*>& list, const auto& pred) {
  for (Transform* t : list) {
    GameObject& go = t->gameObject();
    if (go.destroyed()) continue;
    if (pred(go)) return &go;
    if (GameObject* f = FindIn(t->children(), pred)) return f;
  }
  return nullptr;
}
}  // namespace

GameObject* World::Find(std::string_view name) const {
  return FindIn(sceneRoots_, [&](const GameObject& g) { return g.activeInHierarchy() && g.name() == name; });
}

GameObject* World::FindWithTag(std::string_view tag) const {
  return FindIn(sceneRoots_, [&](const GameObject& g) { return g.activeInHierarchy() && g.tag() == tag; });
}

}  // namespace Tarvio::Engine
