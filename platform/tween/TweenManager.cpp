#include "platform/tween/TweenManager.h"

#include <cmath>
#include <utility>

#include "platform/core/World.h"

namespace Tarvio::Engine {

namespace {

constexpr uint32_t kPending = 0x80000000u;
constexpr uint32_t kNoSlot = UINT32_MAX;

// Float clocks drift by a few ulps per frame: a pass within this fraction of its length of the end
// counts as ended, so N frames of 1/N s end a 1 s tween on the Nth frame. Likewise for delays,
// in seconds.
constexpr double kEndTolerance = 1e-6;
constexpr double kDelayTolerance = 1e-5;

// Process-wide, like object handles: a Tween handle stays safe (inactive) after its world died.
SlotTable<TweenManager>& Managers() {
  static SlotTable<TweenManager> table;
  return table;
}

}  // namespace

// What every frame touches, kept small (96 bytes with libstdc++); the rest lives in Cold.
struct TweenManager::Hot {
  double position = 0;  // seconds into the current pass; below zero while the delay runs
  float duration = 0;
  float inverseDuration = 0;  // 0 for a zero duration
  Ease ease = Ease::OutQuad;
  bool reversed = false;  // the current pass runs end → start (Yoyo)
  bool realTime = false;
  bool started = false;
  bool dead = false;
  bool hasUpdate = false;
  bool completing = false;  // inside Stop(complete): its own callbacks may ask again
  HandleId target;
  TweenValues values;
  ApplyFn apply;
};

struct TweenManager::Cold {
  uint32_t slot = kNoSlot;
  int32_t loops = 1;  // passes in all; -1: forever
  int32_t pass = 0;   // passes completed; only its parity when looping forever
  LoopType loopType = LoopType::Restart;
  uint32_t updateVersion = 0;  // bumped whenever OnUpdate is replaced
  BeginFn begin;
  std::function<void()> onComplete;
  std::function<void()> onUpdate;
  std::function<void()> onKill;
};

struct TweenManager::Entry {
  Hot hot;
  Cold cold;
};

// While user code runs, new tweens go to incoming_ and nothing is compacted, so the element (and
// the std::function) a callback is running from never moves.
class TweenManager::BusyScope {
 public:
  explicit BusyScope(TweenManager& m, bool compact = false) : m_(m), compact_(compact) {
    ++m_.busy_;
  }
  ~BusyScope() {
    if (--m_.busy_ == 0) m_.Settle(compact_);
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  TweenManager& m_;
  bool compact_;
};

TweenManager::TweenManager() : id_(Managers().Insert(this)), freeSlot_(kNoSlot) {
  slots_.push_back({kNoSlot, 0});  // index 0 is never handed out, so a zero handle is null
}

TweenManager::~TweenManager() {
  // No callbacks: the world is going away and their objects with it.
  Managers().Remove(id_);
}

// ---- frame step -------------------------------------------------------------------------------

void TweenManager::OnAnimate(World& world) {
  Advance(world.time().deltaTime, world.time().unscaledDeltaTime);
}

void TweenManager::Advance(float gameSeconds, float realSeconds) {
  if (busy_ > 0) return;
  BusyScope scope(*this, /*compact=*/true);
  // Tweens created during the pass land in incoming_, so this covers exactly the ones before it.
  const size_t n = hot_.size();
  for (size_t i = 0; i < n; ++i) {
    Hot& h = hot_[i];
    if (h.dead) continue;
    if (!h.target.IsNull() && !Object::Resolve(h.target)) {
      Retire(h, cold_[i], false);
      continue;
    }
    float dt = h.realTime ? realSeconds : gameSeconds;
    if (!(dt > 0.0f)) continue;
    h.position += dt;
    if (!h.started || h.position >= h.duration * (1.0 - kEndTolerance)) {
      StepEdge(h, cold_[i]);
      continue;
    }
    // Inside a pass: the common case, kept free of calls but the two it needs.
    float t = static_cast<float>(h.position * h.inverseDuration);
    float linear = h.reversed ? 1.0f - t : t;
    h.apply(h.values, Easing::Evaluate(h.ease, linear), linear);
    if (h.hasUpdate && !h.dead) CallUpdate(h, cold_[i]);
  }
}

void TweenManager::StepEdge(Hot& h, Cold& c) {
  if (!h.started) {
    if (h.position < -kDelayTolerance) return;
    h.position = std::max(0.0, h.position);  // the rest of the frame counts for the tween
    Begin(h, c);
    if (h.dead) return;
  }
  const double length = h.duration;
  bool finished = false;
  float t;
  if (h.position < length * (1.0 - kEndTolerance)) {
    t = static_cast<float>(h.position * h.inverseDuration);
  } else {
    finished = EndPasses(h, c);
    t = finished || length <= 0 ? 1.0f : static_cast<float>(h.position * h.inverseDuration);
  }
  float linear = h.reversed ? 1.0f - t : t;
  h.apply(h.values, Easing::Evaluate(h.ease, linear), linear);
  if (h.dead) return;  // the setter killed or completed it
  if (h.hasUpdate) {
    CallUpdate(h, c);
    if (h.dead) return;
  }
  if (finished) Retire(h, c, true);
}

bool TweenManager::EndPasses(Hot& h, Cold& c) {
  // One or more passes ended this frame; the rest of the time carries into the next pass.
  const double length = h.duration;
  double passes = length > 0 ? std::max(1.0, std::floor(h.position / length + kEndTolerance))
                             : (c.loops < 0 ? 1.0 : static_cast<double>(c.loops));
  bool finished = c.loops >= 0 && c.pass + passes >= c.loops;
  if (finished) {
    c.pass = c.loops - 1;
    h.position = length;
  } else {
    double next = c.pass + passes;
    c.pass = c.loops < 0 ? static_cast<int32_t>(std::fmod(next, 2.0)) : static_cast<int32_t>(next);
    h.position = length > 0 ? std::max(0.0, h.position - passes * length) : 0.0;
  }
  h.reversed = c.loopType == LoopType::Yoyo && (c.pass & 1);
  return finished;
}

void TweenManager::Begin(Hot& h, Cold& c) {
  h.started = true;
  if (BeginFn begin = std::exchange(c.begin, nullptr)) begin(h.values);
}

void TweenManager::CallUpdate(Hot& h, Cold& c) {
  // Taken out while it runs, so the callback may replace or clear itself.
  uint32_t version = c.updateVersion;
  std::function<void()> fn = std::exchange(c.onUpdate, nullptr);
  fn();
  if (!h.dead && c.updateVersion == version) c.onUpdate = std::move(fn);
}

void TweenManager::Stop(Hot& h, Cold& c, bool complete) {
  if (h.dead || (complete && h.completing)) return;
  if (!complete || (!h.target.IsNull() && !Object::Resolve(h.target))) {
    Retire(h, c, false);
    return;
  }
  if (!h.started) {
    Begin(h, c);
    if (h.dead) return;
  }
  bool lastBackwards = c.loopType == LoopType::Yoyo && ((c.loops < 0 ? c.pass : c.loops - 1) & 1);
  float end = lastBackwards ? 0.0f : 1.0f;
  h.completing = true;
  h.apply(h.values, end, end);
  if (h.dead) return;
  if (h.hasUpdate) {
    CallUpdate(h, c);
    if (h.dead) return;
  }
  Retire(h, c, true);
}

void TweenManager::Retire(Hot& h, Cold& c, bool completed) {
  if (h.dead) return;  // a callback got there first; the slot must not be freed twice
  h.dead = true;
  ++deadCount_;
  Slot& s = slots_[c.slot];
  s.generation = s.generation == UINT32_MAX ? 1 : s.generation + 1;
  s.index = freeSlot_;
  freeSlot_ = c.slot;
  std::function<void()> onComplete = std::exchange(c.onComplete, nullptr);
  std::function<void()> onKill = std::exchange(c.onKill, nullptr);
  c.onUpdate = nullptr;
  if (completed && onComplete) onComplete();
  if (onKill) onKill();
}

void TweenManager::Settle(bool compact) {
  if (compact && deadCount_ > 0) {
    // Stable, so the creation order (who wins on a shared value) survives.
    size_t w = 0;
    for (size_t r = 0; r < hot_.size(); ++r) {
      if (hot_[r].dead) continue;
      if (w != r) {
        hot_[w] = std::move(hot_[r]);
        cold_[w] = std::move(cold_[r]);
      }
      slots_[cold_[w].slot].index = static_cast<uint32_t>(w);
      ++w;
    }
    hot_.resize(w);
    cold_.resize(w);
    deadCount_ = 0;
  }
  for (auto& e : incoming_) {
    if (e->hot.dead) continue;
    slots_[e->cold.slot].index = static_cast<uint32_t>(hot_.size());
    hot_.push_back(std::move(e->hot));
    cold_.push_back(std::move(e->cold));
  }
  incoming_.clear();
}

// ---- creation ---------------------------------------------------------------------------------

Tween TweenManager::Add(const TweenValues& values, BeginFn begin, ApplyFn apply, float duration,
                        HandleId target) {
  uint32_t slot;
  if (freeSlot_ != kNoSlot) {
    slot = freeSlot_;
    freeSlot_ = slots_[slot].index;
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.push_back({kNoSlot, 1});
  }
  Hot h;
  h.duration = duration > 0 ? duration : 0.0f;  // NaN too
  h.inverseDuration = h.duration > 0 ? 1.0f / h.duration : 0.0f;
  h.target = target;
  h.values = values;
  h.apply = std::move(apply);
  Cold c;
  c.slot = slot;
  c.begin = std::move(begin);
  if (busy_ > 0) {
    slots_[slot].index = kPending | static_cast<uint32_t>(incoming_.size());
    incoming_.push_back(std::make_unique<Entry>(Entry{std::move(h), std::move(c)}));
  } else {
    slots_[slot].index = static_cast<uint32_t>(hot_.size());
    hot_.push_back(std::move(h));
    cold_.push_back(std::move(c));
  }
  return Tween(id_, {slot, slots_[slot].generation});
}

Tween TweenManager::Custom(TweenValues values, BeginFn begin, ApplyFn apply, float duration,
                           Ref<Object> target) {
  return Add(values, std::move(begin), std::move(apply), duration, target.id());
}

Tween TweenManager::FadeTo(std::function<Color()> getter, std::function<void(Color)> setter,
                           float alpha, float duration) {
  TweenValues values;
  values.to[0] = alpha;
  auto begin = [getter](TweenValues& v) { v.from[0] = getter().a; };
  auto apply = [getter, setter](const TweenValues& v, float e, float) {
    Color c = getter();
    c.a = TweenTraits<float>::Interpolate(v.from, v.to, e);
    setter(c);
  };
  return Add(values, std::move(begin), std::move(apply), duration, HandleId{});
}

Tween TweenManager::MoveTo(Transform& transform, Vec3 worldPosition, float duration) {
  Ref<Transform> ref(&transform);
  return Make<Vec3>(
      [ref] {
        Transform* t = ref.Get();
        return t ? t->position() : Vec3{};
      },
      [ref](Vec3 p) {
        if (Transform* t = ref.Get()) t->position(p);
      },
      worldPosition, duration, ref.id());
}

Tween TweenManager::LocalMoveTo(Transform& transform, Vec3 localPosition, float duration) {
  Ref<Transform> ref(&transform);
  return Make<Vec3>(
      [ref] {
        Transform* t = ref.Get();
        return t ? t->localPosition() : Vec3{};
      },
      [ref](Vec3 p) {
        if (Transform* t = ref.Get()) t->localPosition(p);
      },
      localPosition, duration, ref.id());
}

Tween TweenManager::ScaleTo(Transform& transform, Vec3 localScale, float duration) {
  Ref<Transform> ref(&transform);
  return Make<Vec3>(
      [ref] {
        Transform* t = ref.Get();
        return t ? t->localScale() : Vec3::One();
      },
      [ref](Vec3 s) {
        if (Transform* t = ref.Get()) t->localScale(s);
      },
      localScale, duration, ref.id());
}

Tween TweenManager::JumpTo(Transform& transform, Vec3 worldPosition, float height, int jumps,
                           float duration) {
  Ref<Transform> ref(&transform);
  TweenValues values;
  TweenTraits<Vec3>::Pack(worldPosition, values.to);
  const float hops = static_cast<float>(std::max(1, jumps));
  auto begin = [ref](TweenValues& v) {
    if (Transform* t = ref.Get()) TweenTraits<Vec3>::Pack(t->position(), v.from);
  };
  auto apply = [ref, height, hops](const TweenValues& v, float e, float linear) {
    Transform* t = ref.Get();
    if (!t) return;
    Vec3 p = TweenTraits<Vec3>::Interpolate(v.from, v.to, e);
    // One parabola per hop, 0 at both ends and `height` in the middle.
    float phase = linear * hops;
    phase -= std::floor(phase);
    p.y += height * 4.0f * phase * (1.0f - phase);
    t->position(p);
  };
  return Add(values, std::move(begin), std::move(apply), duration, ref.id());
}

Tween TweenManager::LocalRotateTo(Transform& transform, const Quat& localRotation, float duration) {
  Ref<Transform> ref(&transform);
  return Make<Quat>(
      [ref] {
        Transform* t = ref.Get();
        return t ? t->localRotation() : Quat{};
      },
      [ref](Quat q) {
        if (Transform* t = ref.Get()) t->localRotation(q);
      },
      localRotation.Normalized(), duration, ref.id());
}

Tween TweenManager::LocalRotateTo(Transform& transform, Vec3 localEulerDegrees, float duration) {
  return LocalRotateTo(transform, Quat::Euler(localEulerDegrees), duration);
}

Tween TweenManager::LocalRotateBy(Transform& transform, Vec3 eulerDegrees, float duration) {
  Ref<Transform> ref(&transform);
  // from: the start rotation; to: the start's Euler angles.
  auto begin = [ref](TweenValues& v) {
    Transform* t = ref.Get();
    if (!t) return;
    Quat q = t->localRotation();
    TweenTraits<Quat>::Pack(q, v.from);
    TweenTraits<Vec3>::Pack(q.EulerAngles(), v.to);
  };
  const bool wholeTurns = std::fmod(eulerDegrees.x, 360.0f) == 0.0f &&
                          std::fmod(eulerDegrees.y, 360.0f) == 0.0f &&
                          std::fmod(eulerDegrees.z, 360.0f) == 0.0f;
  auto apply = [ref, by = eulerDegrees, wholeTurns](const TweenValues& v, float e, float) {
    Transform* t = ref.Get();
    if (!t) return;
    if (e == 0.0f || (e == 1.0f && wholeTurns)) {
      t->localRotation({v.from[0], v.from[1], v.from[2], v.from[3]});
    } else {
      t->localRotation(Quat::Euler(Vec3{v.to[0], v.to[1], v.to[2]} + by * e));
    }
  };
  return Add(TweenValues{}, std::move(begin), std::move(apply), duration, ref.id());
}

Tween TweenManager::LookAt(Transform& transform, Vec3 worldPoint, float duration, Vec3 worldUp) {
  Ref<Transform> ref(&transform);
  auto begin = [ref, worldPoint, worldUp](TweenValues& v) {
    Transform* t = ref.Get();
    if (!t) return;
    Quat from = t->rotation();
    Vec3 d = worldPoint - t->position();
    // Standing on the point there is nothing to face: keep the rotation.
    Quat to = d.SqrMagnitude() < 1e-12f ? from : Quat::LookRotation(d, worldUp);
    TweenTraits<Quat>::Pack(from, v.from);
    TweenTraits<Quat>::Pack(to, v.to);
  };
  auto apply = [ref](const TweenValues& v, float e, float) {
    if (Transform* t = ref.Get()) t->rotation(TweenTraits<Quat>::Interpolate(v.from, v.to, e));
  };
  return Add(TweenValues{}, std::move(begin), std::move(apply), duration, ref.id());
}

// ---- control ----------------------------------------------------------------------------------

bool TweenManager::Locate(HandleId id, Hot*& hot, Cold*& cold) const {
  if (id.generation == 0 || id.index >= slots_.size()) return false;
  const Slot& s = slots_[id.index];
  if (s.generation != id.generation) return false;
  auto* self = const_cast<TweenManager*>(this);
  if (s.index & kPending) {
    Entry& e = *self->incoming_[s.index & ~kPending];
    hot = &e.hot;
    cold = &e.cold;
  } else {
    hot = &self->hot_[s.index];
    cold = &self->cold_[s.index];
  }
  return !hot->dead;
}

bool TweenManager::IsActive(Tween tween) const {
  Hot* h;
  Cold* c;
  return tween.manager_ == id_ && Locate(tween.tween_, h, c);
}

void TweenManager::Kill(Tween tween, bool complete) {
  Hot* h;
  Cold* c;
  if (tween.manager_ != id_ || !Locate(tween.tween_, h, c)) return;
  BusyScope scope(*this);
  Stop(*h, *c, complete);
}

int TweenManager::KillTweensOf(Ref<Object> target, bool complete) {
  HandleId id = target.id();
  if (id.IsNull()) return 0;
  BusyScope scope(*this);
  int killed = 0;
  // Only the tweens that exist now; ones created by the callbacks of these kills stay.
  const size_t n = hot_.size(), m = incoming_.size();
  for (size_t i = 0; i < n; ++i)
    if (!hot_[i].dead && hot_[i].target == id) {
      Stop(hot_[i], cold_[i], complete);
      ++killed;
    }
  for (size_t i = 0; i < m; ++i) {
    Entry& e = *incoming_[i];
    if (!e.hot.dead && e.hot.target == id) {
      Stop(e.hot, e.cold, complete);
      ++killed;
    }
  }
  return killed;
}

bool TweenManager::IsTweening(Ref<Object> target) const {
  if (!target) return false;
  HandleId id = target.id();
  for (const Hot& h : hot_)
    if (!h.dead && h.target == id) return true;
  for (const auto& e : incoming_)
    if (!e->hot.dead && e->hot.target == id) return true;
  return false;
}

void TweenManager::KillAll(bool complete) {
  BusyScope scope(*this);
  const size_t n = hot_.size(), m = incoming_.size();
  for (size_t i = 0; i < n; ++i) Stop(hot_[i], cold_[i], complete);
  for (size_t i = 0; i < m; ++i) Stop(incoming_[i]->hot, incoming_[i]->cold, complete);
}

size_t TweenManager::activeCount() const {
  size_t n = 0;
  for (const Hot& h : hot_) n += !h.dead;
  for (const auto& e : incoming_) n += !e->hot.dead;
  return n;
}

// ---- options ----------------------------------------------------------------------------------

void TweenManager::SetEase(HandleId id, Ease ease) {
  Hot* h;
  Cold* c;
  if (Locate(id, h, c)) h->ease = ease;
}

void TweenManager::SetDelay(HandleId id, float seconds) {
  Hot* h;
  Cold* c;
  if (Locate(id, h, c) && !h->started)
    h->position = seconds > 0 ? -static_cast<double>(seconds) : 0.0;
}

void TweenManager::SetLoops(HandleId id, int count, LoopType type) {
  Hot* h;
  Cold* c;
  if (!Locate(id, h, c)) return;
  c->loops = count < 0 ? -1 : std::max(1, count);
  c->loopType = type;
  h->reversed = type == LoopType::Yoyo && (c->pass & 1);
}

void TweenManager::SetUpdate(HandleId id, bool realTime) {
  Hot* h;
  Cold* c;
  if (Locate(id, h, c)) h->realTime = realTime;
}

void TweenManager::SetTarget(HandleId id, HandleId target) {
  Hot* h;
  Cold* c;
  if (Locate(id, h, c)) h->target = target;
}

void TweenManager::SetOnComplete(HandleId id, std::function<void()> callback) {
  Hot* h;
  Cold* c;
  if (Locate(id, h, c)) c->onComplete = std::move(callback);
}

void TweenManager::SetOnUpdate(HandleId id, std::function<void()> callback) {
  Hot* h;
  Cold* c;
  if (!Locate(id, h, c)) return;
  h->hasUpdate = static_cast<bool>(callback);
  c->onUpdate = std::move(callback);
  ++c->updateVersion;
}

void TweenManager::SetOnKill(HandleId id, std::function<void()> callback) {
  Hot* h;
  Cold* c;
  if (Locate(id, h, c)) c->onKill = std::move(callback);
}

TweenManager* TweenManager::FromId(HandleId id) {
  return Managers().Get(id);
}

}  // namespace Tarvio::Engine
