#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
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

// What every frame touches: 48 bytes, so 10,000 tweens stream through about half a megabyte per
// frame. Everything the step needs only at a pass's edges lives in Cold.
struct TweenManager::Hot {
  static constexpr uint8_t kDead = 1, kStarted = 2, kReversed = 4, kRealTime = 8, kHasUpdate = 16;

  struct FloatPart {
    float from, to;
    void (*call)(void* storage, float value);
    alignas(void*) unsigned char storage[sizeof(void*)];
  };
  struct Vec3Part {
    float from[3], to[3];
  };

  static void WriteTransform(Kind kind, Transform& t, Vec3 value) {
    if (kind == Kind::Position) {
      t.position(value);
    } else if (kind == Kind::LocalPosition) {
      t.localPosition(value);
    } else {
      t.localScale(value);
    }
  }
  /// What the shortcuts start from; a destroyed Transform reads as the defaults.
  static Vec3 ReadTransform(Kind kind, const Transform* t) {
    if (kind == Kind::Position) return t ? t->position() : Vec3{};
    if (kind == Kind::LocalPosition) return t ? t->localPosition() : Vec3{};
    return t ? t->localScale() : Vec3::One();
  }
  Vec3 Lerp3(float eased) const {
    return TweenTraits<Vec3>::Interpolate(values.v.from, values.v.to, eased);
  }

  bool Has(uint8_t flag) const { return (flags & flag) != 0; }
  void Put(uint8_t flag, bool on) {
    flags = static_cast<uint8_t>(on ? flags | flag : flags & ~flag);
  }
  bool dead() const { return Has(kDead); }
  bool started() const { return Has(kStarted); }
  /// Whether the current pass is over; also true for a zero duration (its inverse is infinite).
  bool PassEnded() const { return !(position * inverseDuration < 1.0 - kEndTolerance); }

  double position = 0;  // seconds into the current pass; below zero while the delay runs
  float inverseDuration = 0;
  Ease ease = Ease::OutQuad;
  Kind kind = Kind::Generic;
  uint8_t flags = 0;
  HandleId target;  // for the Transform kinds, also the Transform written
  union {
    FloatPart f;  // Kind::Float
    Vec3Part v;   // the Transform kinds
  } values{};
};

struct TweenManager::Cold {
  // Generic tweens' values and step, first: they are read next to each other every frame.
  TweenValues values;
  ApplyFn apply;
  float duration = 0;
  uint32_t slot = kNoSlot;
  int32_t loops = 1;  // passes in all; -1: forever
  int32_t pass = 0;   // passes completed; only its parity when looping forever
  LoopType loopType = LoopType::Restart;
  bool completing = false;     // inside Stop(complete): its own callbacks may ask again
  uint32_t updateVersion = 0;  // bumped whenever OnUpdate is replaced
  BeginFn begin;
  Box setter;  // a Kind::Float setter too large for the Hot record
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
  static_assert(sizeof(Hot) == 48, "keep the per-frame record small: it is streamed every frame");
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

// The pass runs in chunks of hot_. Stepping in creation order evaluates one curve per tween, and
// where neighbours' curves differ that switch mispredicts: a screen of UI tweens alternating two
// curves spends more on it than on the rest of the step. A chunk whose curves changed often last
// frame is therefore planned first: the easing of every tween inside a pass is evaluated grouped
// by curve, then the chunk is stepped in order with the planned values. The plan reads only Hot
// fields that change through the option setters; those bump planVersion_, and a chunk whose plan
// went stale (a callback changed a later tween) finishes the slow way, one curve at a time.
struct TweenManager::Plan {
  static constexpr size_t kChunk = 256;  // fits the uint8_t indices; scratch stays in L1
  uint32_t eases = 0;                    // bit per curve present in the chunk
  uint16_t count[kEaseCount] = {};
  uint8_t index[kEaseCount][kChunk];
  float linear[kChunk];
  float eased[kChunk];
};

namespace {

using CurveRun = void (*)(const uint8_t* index, size_t count, const float* linear, float* eased);

template <Ease E>
void RunCurve(const uint8_t* index, size_t count, const float* linear, float* eased) {
  for (size_t k = 0; k < count; ++k) eased[index[k]] = Easing::detail::Curve(E, linear[index[k]]);
}

template <size_t... I>
constexpr std::array<CurveRun, kEaseCount> MakeCurveRuns(std::index_sequence<I...>) {
  return {&RunCurve<static_cast<Ease>(I)>...};
}
constexpr auto kCurveRuns = MakeCurveRuns(std::make_index_sequence<kEaseCount>());

}  // namespace

template <bool kPlanned>
[[gnu::always_inline]] inline void TweenManager::Step(size_t i, float gameSeconds,
                                                      float realSeconds) {
  Hot& h = hot_[i];
  const uint8_t flags = h.flags;
  if (flags & Hot::kDead) return;
  Object* target = nullptr;
  if (!h.target.IsNull()) {
    target = Object::Resolve(h.target);
    if (!target) {
      Retire(h, cold_[i], false);
      return;
    }
  }
  float dt = (flags & Hot::kRealTime) ? realSeconds : gameSeconds;
  if (!(dt > 0.0f)) return;
  h.position += dt;
  if (!(flags & Hot::kStarted) || h.PassEnded()) {
    StepEdge(h, cold_[i]);
    return;
  }
  // Inside a pass: the common case, without a call for the fast kinds but the float setter.
  float e, linear;
  if constexpr (kPlanned) {
    e = plan_->eased[i % Plan::kChunk];
    linear = plan_->linear[i % Plan::kChunk];
  } else {
    float t = static_cast<float>(h.position * h.inverseDuration);
    linear = (flags & Hot::kReversed) ? 1.0f - t : t;
    e = Easing::detail::Curve(h.ease, linear);
  }
  if (h.kind == Kind::Float) {
    h.values.f.call(h.values.f.storage,
                    TweenTraits<float>::Interpolate(&h.values.f.from, &h.values.f.to, e));
  } else if (h.kind == Kind::Generic) {
    Cold& c = cold_[i];
    if (c.apply) c.apply(c.values, e, linear);
  } else {
    // The Transform kinds' target is their Transform, resolved just above.
    auto* tr = static_cast<Transform*>(target);
    Vec3 v = h.Lerp3(e);
    if (h.kind == Kind::LocalPosition) {
      tr->localPosition(v);
    } else if (h.kind == Kind::LocalScale) {
      tr->localScale(v);
    } else {
      tr->position(v);
    }
  }
  // Read again: the setter may have killed the tween or given it an OnUpdate.
  if ((h.flags & (Hot::kHasUpdate | Hot::kDead)) == Hot::kHasUpdate) CallUpdate(h, cold_[i]);
}

void TweenManager::Advance(float gameSeconds, float realSeconds) {
  if (busy_ > 0) return;
  BusyScope scope(*this, /*compact=*/true);
  if (!plan_) plan_ = std::make_unique<Plan>();
  // Tweens created during the pass land in incoming_, so this covers exactly the ones before it.
  const size_t n = hot_.size();
  planChunk_.resize((n + Plan::kChunk - 1) / Plan::kChunk);
  for (size_t begin = 0, chunk = 0; begin < n; begin += Plan::kChunk, ++chunk) {
    const size_t end = std::min(n, begin + Plan::kChunk);
    size_t changes = 0;  // between neighbours' curves
    size_t i = begin;
    if (planChunk_[chunk]) {
      changes = PlanChunk(begin, end, gameSeconds, realSeconds);
      const uint32_t version = planVersion_;
      for (; i < end && planVersion_ == version; ++i) Step<true>(i, gameSeconds, realSeconds);
    }
    for (Ease last = hot_[i < end ? i : begin].ease; i < end; ++i) {
      changes += hot_[i].ease != last;
      last = hot_[i].ease;
      Step<false>(i, gameSeconds, realSeconds);
    }
    // Measured break-even: planning costs about a quarter of a mispredicted curve.
    planChunk_[chunk] = changes >= Plan::kChunk / 4;
  }
}

size_t TweenManager::PlanChunk(size_t begin, size_t end, float gameSeconds, float realSeconds) {
  Plan& p = *plan_;
  for (uint32_t m = p.eases; m != 0; m &= m - 1) p.count[std::countr_zero(m)] = 0;
  uint32_t eases = 0;
  size_t changes = 0;
  uint8_t last = static_cast<uint8_t>(hot_[begin].ease);
  const Hot* hot = hot_.data() + begin;
  for (size_t k = 0; k < end - begin; ++k) {
    // The same arithmetic as Step, without writing anything.
    const Hot& h = hot[k];
    const uint8_t flags = h.flags;
    float dt = (flags & Hot::kRealTime) ? realSeconds : gameSeconds;
    double td = (h.position + dt) * h.inverseDuration;
    if ((flags & (Hot::kDead | Hot::kStarted)) != Hot::kStarted || !(dt > 0.0f) ||
        !(td < 1.0 - kEndTolerance))
      continue;
    float t = static_cast<float>(td);
    const auto e = static_cast<uint8_t>(h.ease);
    p.linear[k] = (flags & Hot::kReversed) ? 1.0f - t : t;
    p.index[e][p.count[e]++] = static_cast<uint8_t>(k);
    eases |= 1u << e;
    changes += e != last;
    last = e;
  }
  p.eases = eases;
  for (uint32_t m = eases; m != 0; m &= m - 1) {
    const int e = std::countr_zero(m);
    kCurveRuns[e](p.index[e], p.count[e], p.linear, p.eased);
  }
  return changes;
}

void TweenManager::Apply(Hot& h, Cold& c, float eased, float linear) {
  switch (h.kind) {
    case Kind::Float:
      h.values.f.call(h.values.f.storage,
                      TweenTraits<float>::Interpolate(&h.values.f.from, &h.values.f.to, eased));
      return;
    case Kind::Position:
    case Kind::LocalPosition:
    case Kind::LocalScale:
      if (auto* t = static_cast<Transform*>(Object::Resolve(h.target)))
        Hot::WriteTransform(h.kind, *t, h.Lerp3(eased));
      return;
    case Kind::Generic:
      if (c.apply) c.apply(c.values, eased, linear);
      return;
  }
}

void TweenManager::StepEdge(Hot& h, Cold& c) {
  if (!h.started()) {
    if (h.position < -kDelayTolerance) return;
    h.position = std::max(0.0, h.position);  // the rest of the frame counts for the tween
    Begin(h, c);
    if (h.dead()) return;
  }
  bool finished = false;
  float t;
  if (!h.PassEnded()) {
    t = static_cast<float>(h.position * h.inverseDuration);
  } else {
    finished = EndPasses(h, c);
    t = finished || c.duration <= 0 ? 1.0f : static_cast<float>(h.position * h.inverseDuration);
  }
  float linear = h.Has(Hot::kReversed) ? 1.0f - t : t;
  Apply(h, c, Easing::Evaluate(h.ease, linear), linear);
  if (h.dead()) return;  // the setter killed or completed it
  if (h.Has(Hot::kHasUpdate)) {
    CallUpdate(h, c);
    if (h.dead()) return;
  }
  if (finished) Retire(h, c, true);
}

bool TweenManager::EndPasses(Hot& h, Cold& c) {
  // One or more passes ended this frame; the rest of the time carries into the next pass.
  const double length = c.duration;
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
  h.Put(Hot::kReversed, c.loopType == LoopType::Yoyo && (c.pass & 1));
  return finished;
}

void TweenManager::Begin(Hot& h, Cold& c) {
  h.Put(Hot::kStarted, true);
  switch (h.kind) {
    case Kind::Generic:
    case Kind::Float:
      if (BeginFn begin = std::exchange(c.begin, nullptr)) {
        begin(c.values);
        if (h.kind == Kind::Float) h.values.f.from = c.values.from[0];
      }
      return;
    case Kind::Position:
    case Kind::LocalPosition:
    case Kind::LocalScale: {
      Vec3 from = Hot::ReadTransform(h.kind, static_cast<Transform*>(Object::Resolve(h.target)));
      TweenTraits<Vec3>::Pack(from, h.values.v.from);
      return;
    }
  }
}

void TweenManager::CallUpdate(Hot& h, Cold& c) {
  // Taken out while it runs, so the callback may replace or clear itself.
  uint32_t version = c.updateVersion;
  std::function<void()> fn = std::exchange(c.onUpdate, nullptr);
  fn();
  if (!h.dead() && c.updateVersion == version) c.onUpdate = std::move(fn);
}

void TweenManager::Stop(Hot& h, Cold& c, bool complete) {
  if (h.dead() || (complete && c.completing)) return;
  if (!complete || (!h.target.IsNull() && !Object::Resolve(h.target))) {
    Retire(h, c, false);
    return;
  }
  if (!h.started()) {
    Begin(h, c);
    if (h.dead()) return;
  }
  bool lastBackwards = c.loopType == LoopType::Yoyo && ((c.loops < 0 ? c.pass : c.loops - 1) & 1);
  float end = lastBackwards ? 0.0f : 1.0f;
  c.completing = true;
  Apply(h, c, end, end);
  if (h.dead()) return;
  if (h.Has(Hot::kHasUpdate)) {
    CallUpdate(h, c);
    if (h.dead()) return;
  }
  Retire(h, c, true);
}

void TweenManager::LinkTarget(uint32_t slot, HandleId target) {
  if (target.IsNull()) return;
  auto [it, fresh] = liveByTarget_.try_emplace(TargetKey(target), slot);
  Slot& s = slots_[slot];
  s.prevOfTarget = kNoSlot;
  s.nextOfTarget = fresh ? kNoSlot : it->second;
  if (!fresh) {
    slots_[it->second].prevOfTarget = slot;
    it->second = slot;
  }
}

void TweenManager::UnlinkTarget(uint32_t slot, HandleId target) {
  if (target.IsNull()) return;
  Slot& s = slots_[slot];
  if (s.nextOfTarget != kNoSlot) slots_[s.nextOfTarget].prevOfTarget = s.prevOfTarget;
  if (s.prevOfTarget != kNoSlot) {
    slots_[s.prevOfTarget].nextOfTarget = s.nextOfTarget;
  } else if (s.nextOfTarget != kNoSlot) {
    liveByTarget_[TargetKey(target)] = s.nextOfTarget;
  } else {
    liveByTarget_.erase(TargetKey(target));
  }
  s.nextOfTarget = s.prevOfTarget = kNoSlot;
}

void TweenManager::Retire(Hot& h, Cold& c, bool completed) {
  if (h.dead()) return;  // a callback got there first; the slot must not be freed twice
  h.Put(Hot::kDead, true);
  ++deadCount_;
  UnlinkTarget(c.slot, h.target);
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
      if (hot_[r].dead()) continue;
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
    if (e->hot.dead()) continue;
    slots_[e->cold.slot].index = static_cast<uint32_t>(hot_.size());
    hot_.push_back(std::move(e->hot));
    cold_.push_back(std::move(e->cold));
  }
  incoming_.clear();
}

// ---- creation ---------------------------------------------------------------------------------

Tween TweenManager::Insert(Hot& h, Cold& c) {
  uint32_t slot;
  if (freeSlot_ != kNoSlot) {
    slot = freeSlot_;
    freeSlot_ = slots_[slot].index;
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.push_back({kNoSlot, 1});
  }
  c.slot = slot;
  LinkTarget(slot, h.target);
  if (busy_ > 0) {
    slots_[slot].index = kPending | static_cast<uint32_t>(incoming_.size());
    incoming_.push_back(std::make_unique<Entry>(Entry{h, std::move(c)}));
  } else {
    slots_[slot].index = static_cast<uint32_t>(hot_.size());
    hot_.push_back(h);
    cold_.push_back(std::move(c));
  }
  return Tween(id_, {slot, slots_[slot].generation});
}

namespace {

void SetDuration(float duration, float& stored, float& inverse) {
  stored = duration > 0 ? duration : 0.0f;  // NaN too
  inverse = stored > 0 ? 1.0f / stored : std::numeric_limits<float>::infinity();
}

}  // namespace

Tween TweenManager::Add(const TweenValues& values, BeginFn begin, ApplyFn apply, float duration,
                        HandleId target) {
  Hot h;
  Cold c;
  SetDuration(duration, c.duration, h.inverseDuration);
  h.target = target;
  c.values = values;
  c.apply = std::move(apply);
  c.begin = std::move(begin);
  return Insert(h, c);
}

Tween TweenManager::AddFloat(const TweenValues& values, BeginFn begin, FloatSink sink,
                             float duration, HandleId target) {
  Hot h;
  Cold c;
  SetDuration(duration, c.duration, h.inverseDuration);
  h.kind = Kind::Float;
  h.target = target;
  h.values.f.from = values.from[0];
  h.values.f.to = values.to[0];
  h.values.f.call = sink.call;
  std::memcpy(h.values.f.storage, sink.storage, sizeof sink.storage);
  c.values = values;
  c.begin = std::move(begin);
  c.setter = std::move(sink.owner);
  return Insert(h, c);
}

Tween TweenManager::AddTransform(Kind kind, Transform& transform, Vec3 end, float duration) {
  Hot h;
  Cold c;
  SetDuration(duration, c.duration, h.inverseDuration);
  h.kind = kind;
  h.target = transform.handle();
  TweenTraits<Vec3>::Pack(end, h.values.v.to);
  return Insert(h, c);
}

void TweenManager::Demote(Hot& h, Cold& c) {
  // The Transform kinds write through their target; retargeted, the Transform goes with the step.
  const Kind kind = h.kind;
  const auto ref = Ref<Transform>::FromId(h.target);
  std::copy_n(h.values.v.from, 3, c.values.from);
  std::copy_n(h.values.v.to, 3, c.values.to);
  c.apply = [kind, ref](const TweenValues& v, float e, float) {
    if (Transform* t = ref.Get())
      Hot::WriteTransform(kind, *t, TweenTraits<Vec3>::Interpolate(v.from, v.to, e));
  };
  if (!h.started()) {
    c.begin = [kind, ref](TweenValues& v) {
      TweenTraits<Vec3>::Pack(Hot::ReadTransform(kind, ref.Get()), v.from);
    };
  }
  h.kind = Kind::Generic;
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
  return AddTransform(Kind::Position, transform, worldPosition, duration);
}

Tween TweenManager::LocalMoveTo(Transform& transform, Vec3 localPosition, float duration) {
  return AddTransform(Kind::LocalPosition, transform, localPosition, duration);
}

Tween TweenManager::ScaleTo(Transform& transform, Vec3 localScale, float duration) {
  return AddTransform(Kind::LocalScale, transform, localScale, duration);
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
  return !hot->dead();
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
  auto live = liveByTarget_.find(TargetKey(id));
  if (live == liveByTarget_.end()) return 0;
  BusyScope scope(*this);
  // Only the tweens that exist now, in creation order (the dense arrays, then incoming_); ones
  // created by the callbacks of these kills stay. Handles, as a callback may end any of them.
  const size_t base = killScratch_.size();
  for (uint32_t slot = live->second; slot != kNoSlot; slot = slots_[slot].nextOfTarget)
    killScratch_.push_back({slots_[slot].index, HandleId{slot, slots_[slot].generation}});
  std::sort(killScratch_.begin() + static_cast<std::ptrdiff_t>(base), killScratch_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  int killed = 0;
  for (size_t i = base; i < killScratch_.size(); ++i) {
    Hot* h;
    Cold* c;
    if (!Locate(killScratch_[i].second, h, c) || h->target != id) continue;
    Stop(*h, *c, complete);
    ++killed;
  }
  killScratch_.resize(base);
  return killed;
}

bool TweenManager::IsTweening(Ref<Object> target) const {
  if (!target) return false;
  return liveByTarget_.contains(TargetKey(target.id()));
}

void TweenManager::KillAll(bool complete) {
  BusyScope scope(*this);
  const size_t n = hot_.size(), m = incoming_.size();
  for (size_t i = 0; i < n; ++i) Stop(hot_[i], cold_[i], complete);
  for (size_t i = 0; i < m; ++i) Stop(incoming_[i]->hot, incoming_[i]->cold, complete);
}

size_t TweenManager::activeCount() const {
  size_t n = 0;
  for (const Hot& h : hot_) n += !h.dead();
  for (const auto& e : incoming_) n += !e->hot.dead();
  return n;
}

// ---- options ----------------------------------------------------------------------------------

void TweenManager::SetEase(HandleId id, Ease ease) {
  Hot* h;
  Cold* c;
  ++planVersion_;
  // Out of range, Evaluate falls back to Linear; stored as such, every curve has a plan slot.
  if (Locate(id, h, c)) h->ease = static_cast<int>(ease) < kEaseCount ? ease : Ease::Linear;
}

void TweenManager::SetDelay(HandleId id, float seconds) {
  Hot* h;
  Cold* c;
  ++planVersion_;
  if (Locate(id, h, c) && !h->started())
    h->position = seconds > 0 ? -static_cast<double>(seconds) : 0.0;
}

void TweenManager::SetLoops(HandleId id, int count, LoopType type) {
  Hot* h;
  Cold* c;
  ++planVersion_;
  if (!Locate(id, h, c)) return;
  c->loops = count < 0 ? -1 : std::max(1, count);
  c->loopType = type;
  h->Put(Hot::kReversed, type == LoopType::Yoyo && (c->pass & 1));
}

void TweenManager::SetUpdate(HandleId id, bool realTime) {
  Hot* h;
  Cold* c;
  ++planVersion_;
  if (Locate(id, h, c)) h->Put(Hot::kRealTime, realTime);
}

void TweenManager::SetTarget(HandleId id, HandleId target) {
  Hot* h;
  Cold* c;
  ++planVersion_;
  if (!Locate(id, h, c)) return;
  if (h->kind != Kind::Generic && h->kind != Kind::Float && target != h->target) Demote(*h, *c);
  if (target == h->target) return;
  UnlinkTarget(c->slot, h->target);
  h->target = target;
  LinkTarget(c->slot, target);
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
  h->Put(Hot::kHasUpdate, static_cast<bool>(callback));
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
