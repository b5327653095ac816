#include "platform/core/World.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/core/StaticReset.h"

namespace Tarvio::Engine {

namespace {
// Live worlds, oldest first. Worlds may die in any order; the newest survivor is current. Never
// freed, so a world destroyed during static destruction still finds it.
std::vector<World*>& LiveWorlds() {
  static auto* worlds = new std::vector<World*>();
  return *worlds;
}

// The world whose callbacks run on this thread, innermost first (see World::Scope).
thread_local World* tCurrent = nullptr;
}  // namespace

World::Scope::Scope(World& world) : previous_(tCurrent) {
  tCurrent = &world;
}

World::Scope::~Scope() {
  tCurrent = previous_;
}

void WarmUpInstantiate();  // Instantiate.cpp

World::World(WorldConfig config) : random_(config.seed), routines_(time_) {
  // A world made after others were torn down lays its objects out as densely as the first.
  if (LiveWorlds().empty()) Object::TidyFreeLists();
  LiveWorlds().push_back(this);
  WarmUpInstantiate();
}

World::~World() {
  Scope scope(*this);
  // Scene objects go the usual way (OnDisable, OnDestroy); templates get no calls.
  SettleRoots();
  while (!sceneRoots_.empty()) DestroyObjectNow(sceneRoots_.back()->gameObject());
  while (!templateRoots_.empty()) DestroyObjectNow(templateRoots_.back()->gameObject());
  routines_.StopAll();
  FlushGraveyard();
  // Systems last-in first-out: later ones may rely on earlier ones.
  while (!systems_.empty()) systems_.pop_back();
  for (GameObject* go : objects_) delete go;  // stragglers created during teardown
  objects_.clear();
  StaticReset::RunFor(*this, LiveWorlds().size() == 1);
  std::erase(LiveWorlds(), this);
}

World* World::Current() {
  if (tCurrent) return tCurrent;
  return LiveWorlds().empty() ? nullptr : LiveWorlds().back();
}

// ---- creation -------------------------------------------------------------------------------

GameObject* World::NewObject(std::string name, bool isTemplate) {
  auto* go = new GameObject(*this, std::move(name), isTemplate);
  go->worldIndex_ = objects_.size();
  objects_.push_back(go);
  return go;
}

Transform* World::UsableParent(Transform* parent, std::string_view what, const std::string& name) {
  if (!parent || !parent->handle().IsNull()) return parent;
  Log::Error(std::string(what) + ": the parent of '" + name +
             "' was destroyed; it goes to the scene root instead");
  return nullptr;
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
  TARVIO_ASSERT(!parent || &parent->gameObject().world() == this,
                "CreateObject: the parent belongs to another world");
  parent = UsableParent(parent, "CreateObject", name);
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
  if (deferDetach_ && go.destroyed_ && !t.parent_ && !go.template_) {
    t.detachPending_ = true;  // the same for the scene's roots
    ++rootPendingRemovals_;
    return;
  }
  if (deferDetach_ && t.parent_ && go.destroyed_) {
    // Inside a batch of destructions a parent with thousands of children would be searched
    // and shifted once per child that goes; instead the child is marked and the parent's list
    // is closed up in one pass when the batch ends (or when anything reads it first).
    Transform* p = t.parent_;
    t.detachPending_ = true;
    if (p->pendingRemovals_++ == 0) pendingDetachParents_.push_back(p);
    t.LeaveParentWatches();
    t.parent_ = nullptr;
    t.ParentChanged();
    return;
  }
  auto& list = t.parent_ ? t.parent_->children_ : (go.template_ ? templateRoots_ : sceneRoots_);
  // From the back: teardown and the common destroy-the-newest case then cost O(1).
  auto it = std::find(list.rbegin(), list.rend(), &t);
  if (it != list.rend()) list.erase(std::next(it).base());
  t.LeaveParentWatches();
  t.parent_ = nullptr;
  t.ParentChanged();
}

void World::Reparent(Transform& child, Transform* newParent, bool worldPositionStays) {
  GameObject& go = child.gameObject();
  TARVIO_ASSERT(!newParent || &newParent->gameObject().world() == this,
                "SetParent: the new parent belongs to another world");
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
  if (newParent && newParent->gameObject().destroyed_) {
    // It would go down with the parent without ever getting its OnDestroy.
    Log::Error("SetParent: '" + go.name() + "' cannot move under '" +
               newParent->gameObject().name() + "', which is being destroyed");
    return;
  }
  ++activationEpoch_;
  ++structureEpoch_;
  ++reparentEpoch_;
  Vec3 pos = child.position();
  Quat rot = child.rotation();
  Vec3 scale = child.lossyScale();
  DetachFromParent(go);
  if (newParent) {
    child.parent_ = newParent;
    newParent->children_.push_back(&child);
    child.JoinParentWatches();
    child.ParentChanged();
  } else {
    AttachRoot(go);
  }
  ++activationEpoch_;  // answers kept while the move was under way are stale
  if (worldPositionStays) {
    child.position(pos);
    child.rotation(rot);
    Vec3 ps = newParent ? newParent->lossyScale() : Vec3::One();
    auto div = [](float a, float b) { return b == 0 ? a : a / b; };
    child.localScale_ = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
  }
  if (!go.template_) RefreshActivation(go);
}

void World::TakeMovedTransforms(std::vector<Transform*>& out) {
  out.clear();
  out.swap(movedTransforms_);
  std::erase(out, nullptr);
  for (Transform* t : out) t->movedIndex_ = -1;
}

// ---- activation -----------------------------------------------------------------------------

void World::RefreshActivation(GameObject& root) {
  if (root.template_) return;
  Scope scope(*this);
  RefreshTree(root, root.activeInHierarchy());
}

void World::RefreshTree(GameObject& go, bool active) {
  // A callback may change this object's state; later components and children see the new one.
  // Only then is it worth walking up the parents again.
  uint64_t epoch = activationEpoch_;
  auto current = [&] {
    if (activationEpoch_ != epoch) {
      epoch = activationEpoch_;
      active = go.activeInHierarchy();
    }
    return active;
  };
  for (size_t i = 0; i < go.components_.size(); ++i) {
    Component& c = *go.components_[i];
    if (c.destroyed_) continue;
    RefreshComponent(c, current());
  }
  // Callbacks may reparent or reorder the children: walk a snapshot of them.
  size_t base = walkScratch_.size();
  for (Transform* child : go.transform_.settled()) walkScratch_.push_back(&child->gameObject());
  size_t end = walkScratch_.size();
  for (size_t i = base; i < end; ++i) {
    GameObject* child = walkScratch_[i];
    if (child->transform_.parent_ != &go.transform_) continue;
    bool parentActive = current();
    RefreshTree(*child, parentActive && child->active_ && !child->destroyed_);
  }
  walkScratch_.resize(base);
}

void World::RefreshComponent(Component& c, bool objectActive) {
  if (c.destroyed_ || c.gameObject_->template_) return;
  Scope scope(*this);
  if (objectActive && !c.created_) {
    c.created_ = true;
    uint64_t epoch = activationEpoch_;
    c.OnCreate();
    if (activationEpoch_ != epoch) objectActive = c.gameObject_->activeInHierarchy();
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

namespace {
void Append(std::vector<Component*>& items, Component& c, int& index) {
  index = static_cast<int>(items.size());
  items.push_back(&c);
}
}  // namespace

void World::AddToLists(Component& c) {
  if (!c.started_) {
    Append(pendingStart_.items, c, c.listIndex_);
    return;
  }
  if (!c.phasesKnown_) {
    c.phases_ = c.UpdatePhases();
    c.phasesKnown_ = true;
  }
  Append(liveList_.items, c, c.listIndex_);
  for (int p = 0; p < 3; ++p)
    if (c.phases_ & (1u << p)) Append(phaseLists_[p].items, c, c.phaseIndex_[p]);
}

void World::RemoveFromLists(Component& c) {
  if (c.listIndex_ < 0) return;
  auto unlink = [&c](ComponentList& list, int& index) {
    if (static_cast<size_t>(index) < list.items.size() && list.items[index] == &c) {
      list.items[index] = nullptr;
      ++list.holes;
    }
    index = -1;
  };
  unlink(c.started_ ? liveList_ : pendingStart_, c.listIndex_);
  for (int p = 0; p < 3; ++p)
    if (c.phaseIndex_[p] >= 0) unlink(phaseLists_[p], c.phaseIndex_[p]);
}

void World::CompactLists() {
  if (iterating_ > 0) return;
  // Every walk skips holes. Squeezing them out only once they are a quarter of a list keeps
  // removing one component from costing a pass over all of them.
  auto compact = [](ComponentList& list, auto indexOf) {
    if (list.holes == 0 || list.holes * 4 < list.items.size()) return;
    size_t w = 0;
    for (size_t r = 0; r < list.items.size(); ++r) {
      Component* c = list.items[r];
      if (!c) continue;
      indexOf(*c) = static_cast<int>(w);
      list.items[w++] = c;
    }
    list.items.resize(w);
    list.holes = 0;
  };
  auto listIndex = [](Component& c) -> int& { return c.listIndex_; };
  compact(pendingStart_, listIndex);
  compact(liveList_, listIndex);
  compact(phaseLists_[0], [](Component& c) -> int& { return c.phaseIndex_[0]; });
  compact(phaseLists_[1], [](Component& c) -> int& { return c.phaseIndex_[1]; });
  compact(phaseLists_[2], [](Component& c) -> int& { return c.phaseIndex_[2]; });
}

template <class F>
void World::ForEachIn(ComponentList& list, F&& f) {
  ++iterating_;
  // Components enabled during the pass are appended and seen by it; removed ones leave holes.
  for (size_t i = 0; i < list.items.size(); ++i)
    if (Component* c = list.items[i]) f(*c);
  --iterating_;
  CompactLists();
}

void World::RunPendingStarts() {
  ++iterating_;
  for (size_t i = 0; i < pendingStart_.items.size(); ++i) {
    Component* c = pendingStart_.items[i];
    if (!c) continue;
    pendingStart_.items[i] = nullptr;
    ++pendingStart_.holes;
    TARVIO_ASSERT(!c->started_, "a component was queued for a second OnStart");
    c->started_ = true;
    AddToLists(*c);
    c->OnStart();
  }
  --iterating_;
  CompactLists();
}

// ---- frame loop -----------------------------------------------------------------------------

void World::Step(double realDt) {
  Scope scope(*this);
  if (realDt < 0) realDt = 0;
  TimeState& t = time_;
  ++t.frameCount;
  t.unscaledDeltaTime = static_cast<float>(realDt);
  t.unscaledTime += realDt;
  double gameDt = std::min(realDt, static_cast<double>(t.maximumDeltaTime)) * t.timeScale;
  t.deltaTime = static_cast<float>(gameDt);
  t.time += gameDt;

  // By index: a callback may add a system while the systems are being walked.
  auto systems = [this](auto&& call) {
    for (size_t i = 0; i < systems_.size(); ++i) call(*systems_[i].second);
  };
  systems([this](WorldSystem& s) { s.OnFrameBegin(*this); });
  RunPendingStarts();

  // Fixed steps: the accumulator holds game time not yet stepped; a tiny tolerance lets a frame
  // of exactly one fixed step run exactly one step despite rounding.
  const double fixedDt = t.fixedDeltaTime;
  t.accumulator += gameDt;
  int steps = 0;
  double saveTime = t.time;
  float saveDelta = t.deltaTime;
  while (fixedDt > 0 && t.accumulator + 1e-9 >= fixedDt && steps < t.maxFixedStepsPerFrame) {
    t.accumulator -= fixedDt;
    if (t.accumulator < 0) t.accumulator = 0;
    t.fixedTime += fixedDt;
    t.time = t.fixedTime;
    t.deltaTime = t.fixedDeltaTime;
    t.inFixedStep = true;
    ForEachIn(phaseLists_[0], [](Component& c) { c.OnFixedUpdate(); });
    systems([this, fixedDt](WorldSystem& s) { s.OnFixedStep(*this, static_cast<float>(fixedDt)); });
    t.inFixedStep = false;
    ++steps;
  }
  t.time = saveTime;
  t.deltaTime = saveDelta;
  if (steps == t.maxFixedStepsPerFrame && t.accumulator >= fixedDt) {
    // Drop the backlog, and move the fixed clock past it so it keeps tracking game time.
    double kept = std::fmod(t.accumulator, fixedDt);
    t.fixedTime += t.accumulator - kept;
    t.accumulator = kept;
  }

  ForEachIn(phaseLists_[1], [](Component& c) { c.OnUpdate(); });
  routines_.ResumeUpdatePhase();
  systems([this](WorldSystem& s) { s.OnAnimate(*this); });
  ForEachIn(phaseLists_[2], [](Component& c) { c.OnLateUpdate(); });
  systems([this](WorldSystem& s) { s.OnRender(*this); });
  routines_.ResumeEndOfFrame();
  systems([this](WorldSystem& s) { s.OnFrameEnd(*this); });
  RunDueDestroys();
  FlushGraveyard();
}

void World::RunFrames(int frames, double frameSeconds) {
  for (int i = 0; i < frames; ++i) Step(frameSeconds);
}

template <class F>
void World::ForEachLiveOrPending(F&& f) {
  ++iterating_;  // the not-yet-started ones too: keep both lists still while walking them
  ForEachIn(liveList_, f);
  for (size_t i = 0; i < pendingStart_.items.size(); ++i)
    if (Component* c = pendingStart_.items[i]) f(*c);
  --iterating_;
  CompactLists();
}

void World::SendApplicationPause(bool paused) {
  Scope scope(*this);
  ForEachLiveOrPending([paused](Component& c) { c.OnApplicationPause(paused); });
}

void World::SendApplicationQuit() {
  Scope scope(*this);
  ForEachLiveOrPending([](Component& c) { c.OnApplicationQuit(); });
}

// ---- destruction ----------------------------------------------------------------------------

void World::Destroy(GameObject* go, float delay) {
  if (!go || go->destroyed_) return;
  TARVIO_ASSERT(go->world_ == this, "Destroy: the object belongs to another world");
  QueueDestroy(go->handle(), time_.time + std::max(0.0f, delay));
}

void World::Destroy(Component* c, float delay) {
  if (!c || c->destroyed_) return;
  TARVIO_ASSERT(&c->world() == this, "Destroy: the component belongs to another world");
  QueueDestroy(c->handle(), time_.time + std::max(0.0f, delay));
}

// The queue is a heap, soonest first: thousands of numbers and effects waiting out their
// lifetimes cost nothing in the frames before theirs end.
void World::QueueDestroy(HandleId target, double dueTime) {
  destroyQueue_.push_back({target, dueTime, destroySerial_++});
  std::push_heap(destroyQueue_.begin(), destroyQueue_.end(), DestroyRequest::Later);
}

void World::DestroyImmediate(GameObject* go) {
  TARVIO_ASSERT(!go || go->world_ == this, "DestroyImmediate: the object belongs to another world");
  if (go && !go->destroyed_) DestroyObjectNow(*go);
}

void World::DestroyImmediate(Component* c) {
  TARVIO_ASSERT(!c || &c->world() == this,
                "DestroyImmediate: the component belongs to another world");
  if (c && !c->destroyed_) DestroyComponentNow(*c);
}

void World::SettleDetaches() {
  for (Transform* p : pendingDetachParents_)
    if (p->pendingRemovals_ != 0) p->SettleChildren();
  pendingDetachParents_.clear();
  SettleRoots();
}

void World::SettleRootsNow() const {
  std::erase_if(sceneRoots_, [](Transform* t) {
    if (!t->detachPending_) return false;
    t->detachPending_ = false;
    return true;
  });
  rootPendingRemovals_ = 0;
}

void World::RunDueDestroys() {
  if (destroyQueue_.empty() || destroyQueue_.front().dueTime > time_.time) return;
  // Requests made by OnDestroy handlers while this runs wait for their own due time. Those due
  // now go in the order they were made.
  std::vector<DestroyRequest> due;
  while (!destroyQueue_.empty() && destroyQueue_.front().dueTime <= time_.time) {
    std::pop_heap(destroyQueue_.begin(), destroyQueue_.end(), DestroyRequest::Later);
    due.push_back(destroyQueue_.back());
    destroyQueue_.pop_back();
  }
  std::sort(due.begin(), due.end(),
            [](const DestroyRequest& a, const DestroyRequest& b) { return a.serial < b.serial; });
  const bool outer = !deferDetach_;
  deferDetach_ = true;
  for (auto& r : due) {
    Object* o = Object::Resolve(r.target);
    if (!o) continue;
    if (auto* go = dynamic_cast<GameObject*>(o))
      DestroyObjectNow(*go);
    else if (auto* c = dynamic_cast<Component*>(o))
      DestroyComponentNow(*c);
  }
  if (outer) {
    deferDetach_ = false;
    SettleDetaches();
  }
}

void World::DestroyObjectNow(GameObject& root) {
  if (root.destroyed_) return;
  Scope scope(*this);
  // The tree goes on the walk stack; callbacks that walk or destroy other trees push above it.
  const size_t base = walkScratch_.size();
  auto collect = [&](auto& self, GameObject& go) -> void {
    walkScratch_.push_back(&go);
    for (Transform* c : go.transform_.settled()) self(self, c->gameObject());
  };
  collect(collect, root);
  size_t end = walkScratch_.size();
  ++activationEpoch_;
  for (size_t t = base; t < end; ++t) walkScratch_[t]->destroyed_ = true;

  // OnDisable for everything that was live, then OnDestroy for everything that was created.
  for (size_t t = base; t < end; ++t) {
    GameObject* go = walkScratch_[t];
    for (size_t i = 0; i < go->components_.size(); ++i) {
      Component& c = *go->components_[i];
      if (c.live_) {
        c.live_ = false;
        RemoveFromLists(c);
        c.OnDisable();
      }
      if (!c.routines_.empty()) routines_.StopAllOwnedBy(c);
    }
  }
  for (size_t t = base; t < end; ++t) {
    GameObject* go = walkScratch_[t];
    for (size_t i = 0; i < go->components_.size(); ++i) {
      Component& c = *go->components_[i];
      if (c.destroyed_) continue;
      c.destroyed_ = true;
      if (c.created_) c.OnDestroy();
      if (!c.routines_.empty()) routines_.StopAllOwnedBy(c);  // started from OnDestroy
    }
  }

  // Handlers may have added children or components meanwhile: take the tree as it is now.
  walkScratch_.resize(base);
  collect(collect, root);
  end = walkScratch_.size();
  DetachFromParent(root);
  for (size_t t = base; t < end; ++t) {
    GameObject* go = walkScratch_[t];
    go->destroyed_ = true;
    for (auto& c : go->components_) {
      c->destroyed_ = true;
      c->live_ = false;
      RemoveFromLists(*c);
      c->ReleaseHandle();
    }
    go->transform_.ReleaseHandle();
    go->ReleaseHandle();
    if (int32_t moved = go->transform_.movedIndex_; moved >= 0) {  // never reported once freed
      movedTransforms_[static_cast<size_t>(moved)] = nullptr;
      go->transform_.movedIndex_ = -1;
    }
    // Unlink from the world's list by swapping with the last entry.
    size_t idx = go->worldIndex_;
    if (idx < objects_.size() && objects_[idx] == go) {
      objects_[idx] = objects_.back();
      objects_[idx]->worldIndex_ = idx;
      objects_.pop_back();
    }
    graveyardObjects_.push_back(go);
  }
  ++activationEpoch_;  // objects the handlers added are marked destroyed only now
  walkScratch_.resize(base);
  CompactLists();
}

void World::DestroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  Scope scope(*this);
  ++structureEpoch_;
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
  SettleDetaches();  // no list may keep a pointer to what is freed below
  // Destructors may destroy more: take batches until nothing is left.
  while (!graveyardComponents_.empty() || !graveyardObjects_.empty()) {
    // Components first: their owner may be in the object graveyard too (then it frees them).
    // Batches swap with spare vectors so the graveyard keeps its capacity from frame to frame.
    auto components = std::move(spareComponents_);
    components.clear();
    components.swap(graveyardComponents_);
    for (auto& [owner, c] : components) {
      GameObject* go = dynamic_cast<GameObject*>(Object::Resolve(owner));
      if (!go) continue;  // the owner is dead too and frees its components itself
      auto& v = go->components_;
      Component* target = c;  // clang before 16 cannot capture a structured binding
      auto it = std::find_if(v.begin(), v.end(), [target](auto& p) { return p.get() == target; });
      if (it == v.end()) continue;
      std::unique_ptr<Component> dead = std::move(*it);
      v.erase(it);  // unlinked before its destructor runs
    }
    components.clear();
    spareComponents_ = std::move(components);
    auto objects = std::move(spareObjects_);
    objects.clear();
    objects.swap(graveyardObjects_);
    for (GameObject* go : objects) delete go;
    objects.clear();
    spareObjects_ = std::move(objects);
  }
}

std::vector<GameObject*> World::roots() const {
  std::vector<GameObject*> out;
  for (Transform* t : sceneRootList()) out.push_back(&t->gameObject());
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
  return FindIn(sceneRootList(),
                [&](const GameObject& g) { return g.activeInHierarchy() && g.name() == name; });
}

GameObject* World::FindWithTag(std::string_view tag) const {
  return FindIn(sceneRootList(),
                [&](const GameObject& g) { return g.activeInHierarchy() && g.tag() == tag; });
}

}  // namespace Tarvio::Engine
