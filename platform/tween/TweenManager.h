#pragma once
// The tweens of one world, stepped once per frame in the animate phase (after OnUpdate and the
// routines, before OnLateUpdate) by game time or, for real-time tweens, by real time.
//
// A tween is created running; its first step is the next animate phase, which advances it by
// that whole frame. A tween created from inside a tween callback (a setter, a getter, OnUpdate,
// OnComplete, OnKill) gets its first step in the next frame's pass, never in the running one.
// Kills from callbacks take effect at once (the handle reads inactive and the tween is not
// stepped again); the storage is compacted after the pass.
//
// Tweens are stepped in creation order, so of two tweens on one value the newer one wins.

#include <algorithm>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/WorldSystem.h"
#include "platform/math/Math.h"
#include "platform/tween/Easing.h"
#include "platform/tween/Tween.h"

namespace Tarvio::Engine {

/// Start and end of a tween, packed as floats; what each slot means depends on the kind of
/// tween (see TweenTraits and the shortcuts).
struct TweenValues {
  float from[4] = {};
  float to[4] = {};
};

template <class V>
struct TweenTraits;

template <class V>
concept TweenValue = requires(V v, float* out, const float* in) {
  TweenTraits<V>::Pack(v, out);
  { TweenTraits<V>::Interpolate(in, in, 0.5f) } -> std::same_as<V>;
};

// Each Interpolate returns `from` exactly at 0 and `to` exactly at 1; between them it is
// unclamped, so Back and Elastic overshoot.
template <>
struct TweenTraits<float> {
  static void Pack(float v, float* out) { out[0] = v; }
  static float Interpolate(const float* a, const float* b, float e) {
    return e == 0.0f ? a[0] : (e == 1.0f ? b[0] : a[0] + (b[0] - a[0]) * e);
  }
};

template <>
struct TweenTraits<int> {
  // Bit-copied into the float slot: every int keeps its exact value.
  static void Pack(int v, float* out) { out[0] = std::bit_cast<float>(v); }
  static int Interpolate(const float* a, const float* b, float e) {
    int from = std::bit_cast<int>(a[0]), to = std::bit_cast<int>(b[0]);
    if (e == 0.0f) return from;
    if (e == 1.0f) return to;
    double v = std::round(from + (static_cast<double>(to) - from) * e);
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
  }
};

template <>
struct TweenTraits<Vec3> {
  static void Pack(Vec3 v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
  }
  static Vec3 Interpolate(const float* a, const float* b, float e) {
    if (e == 0.0f) return {a[0], a[1], a[2]};
    if (e == 1.0f) return {b[0], b[1], b[2]};
    return {a[0] + (b[0] - a[0]) * e, a[1] + (b[1] - a[1]) * e, a[2] + (b[2] - a[2]) * e};
  }
};

template <>
struct TweenTraits<Color> {
  static void Pack(Color c, float* out) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
  }
  static Color Interpolate(const float* a, const float* b, float e) {
    if (e == 0.0f) return {a[0], a[1], a[2], a[3]};
    if (e == 1.0f) return {b[0], b[1], b[2], b[3]};
    return {a[0] + (b[0] - a[0]) * e, a[1] + (b[1] - a[1]) * e, a[2] + (b[2] - a[2]) * e,
            a[3] + (b[3] - a[3]) * e};
  }
};

template <>
struct TweenTraits<Quat> {
  static void Pack(const Quat& q, float* out) {
    out[0] = q.x;
    out[1] = q.y;
    out[2] = q.z;
    out[3] = q.w;
  }
  /// Along the shorter arc.
  static Quat Interpolate(const float* a, const float* b, float e) {
    Quat qa{a[0], a[1], a[2], a[3]}, qb{b[0], b[1], b[2], b[3]};
    if (e == 0.0f) return qa;
    if (e == 1.0f) return qb;
    return Quat::SlerpUnclamped(qa, qb, e);
  }
};

template <class T>
concept FillAmountTarget = std::derived_from<T, Object> && requires(T& t, float v) {
  { t.fillAmount() } -> std::convertible_to<float>;
  t.fillAmount(v);
};
template <class T>
concept ValueTarget = std::derived_from<T, Object> && requires(T& t, float v) {
  { t.value() } -> std::convertible_to<float>;
  t.value(v);
};
template <class T>
concept TextTarget = std::derived_from<T, Object> && requires(T& t, std::string s) {
  t.text(std::move(s));
};

class TweenManager final : public WorldSystem {
 public:
  /// Receives the packed values, the eased progress (unclamped for Back/Elastic) and the linear
  /// progress of the current pass (running backwards on Yoyo's return passes).
  using ApplyFn = std::function<void(const TweenValues&, float eased, float linear)>;
  /// Fills in the start values when the tween starts (after its delay).
  using BeginFn = std::function<void(TweenValues&)>;
  using FormatFn = std::function<std::string(int)>;

  TweenManager();
  ~TweenManager() override;
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  void OnAnimate(World& world) override;
  /// One pass over every tween: game-time tweens advance by `gameSeconds`, real-time ones by
  /// `realSeconds`. What OnAnimate runs with the world's clocks; ignored from inside a callback.
  void Advance(float gameSeconds, float realSeconds);

  // ---- creation ----
  /// Tweens whatever `getter` returns (float, int, Vec3, Color or Quat) to `end` over
  /// `duration` seconds, handing each value to `setter`. Has no target unless one is set.
  // clang-format off
  template <class Get, class Set, class V = std::decay_t<std::invoke_result_t<Get&>>>
    requires TweenValue<V> && std::invocable<Set&, V>
  Tween To(Get getter, Set setter, std::type_identity_t<V> end, float duration) {
    return Make<V>(std::move(getter), std::move(setter), end, duration, HandleId{});
  }
  // clang-format on
  /// Tweens only the alpha of a colour, leaving r, g and b as they are at each step.
  Tween FadeTo(std::function<Color()> getter, std::function<void(Color)> setter, float alpha,
               float duration);
  /// The most general form: `begin` reads the start, `apply` sets each step's value.
  Tween Custom(TweenValues values, BeginFn begin, ApplyFn apply, float duration,
               Ref<Object> target = nullptr);

  Tween MoveTo(Transform& transform, Vec3 worldPosition, float duration);
  Tween LocalMoveTo(Transform& transform, Vec3 localPosition, float duration);
  Tween ScaleTo(Transform& transform, Vec3 localScale, float duration);
  /// Moves to `worldPosition` while hopping `jumps` times (at least 1) `height` units above the
  /// straight path; the ease shapes the ground track, the hops are even parabolas in time.
  Tween JumpTo(Transform& transform, Vec3 worldPosition, float height, int jumps, float duration);
  /// Along the shorter arc.
  Tween LocalRotateTo(Transform& transform, const Quat& localRotation, float duration);
  Tween LocalRotateTo(Transform& transform, Vec3 localEulerDegrees, float duration);
  /// Adds `eulerDegrees` to the start's local Euler angles, whole turns included: (0, 360, 0)
  /// spins once about the parent's Y and ends exactly on the start rotation.
  Tween LocalRotateBy(Transform& transform, Vec3 eulerDegrees, float duration);
  /// Turns (world rotation) to face `worldPoint` as seen from where the object is at the start.
  Tween LookAt(Transform& transform, Vec3 worldPoint, float duration, Vec3 worldUp = Vec3::Up());

  template <FillAmountTarget T>
  Tween FillAmountTo(T& image, float end, float duration) {
    Ref<T> ref(&image);
    return Make<float>(
        [ref] {
          T* p = ref.Get();
          return p ? static_cast<float>(p->fillAmount()) : 0.0f;
        },
        [ref](float v) {
          if (T* p = ref.Get()) p->fillAmount(v);
        },
        end, duration, ref.id());
  }
  template <ValueTarget T>
  Tween ValueTo(T& slider, float end, float duration) {
    Ref<T> ref(&slider);
    return Make<float>(
        [ref] {
          T* p = ref.Get();
          return p ? static_cast<float>(p->value()) : 0.0f;
        },
        [ref](float v) {
          if (T* p = ref.Get()) p->value(v);
        },
        end, duration, ref.id());
  }
  /// Counts from `from` to `to`, writing the text only when the number changes; `format`
  /// defaults to plain integer text.
  template <TextTarget T>
  Tween CountTo(T& label, int from, int to, float duration, FormatFn format = {}) {
    Ref<T> ref(&label);
    TweenValues values;
    TweenTraits<int>::Pack(from, values.from);
    TweenTraits<int>::Pack(to, values.to);
    auto apply = [ref, format = std::move(format), shown = std::optional<int>()](
                     const TweenValues& v, float e, float) mutable {
      int n = TweenTraits<int>::Interpolate(v.from, v.to, e);
      if (shown == n) return;
      T* p = ref.Get();
      if (!p) return;
      shown = n;
      p->text(format ? format(n) : std::to_string(n));
    };
    return Add(values, nullptr, std::move(apply), duration, ref.id());
  }

  // ---- control ----
  bool IsActive(Tween tween) const;
  void Kill(Tween tween, bool complete = false);
  void Complete(Tween tween) { Kill(tween, true); }
  /// Kills every tween whose target is `target`; returns how many.
  int KillTweensOf(Ref<Object> target, bool complete = false);
  bool IsTweening(Ref<Object> target) const;
  void KillAll(bool complete = false);
  /// Tweens not yet finished or killed, waiting ones included.
  size_t activeCount() const;

 private:
  friend class Tween;
  struct Hot;
  struct Cold;
  struct Entry;
  struct Plan;
  struct Slot {
    uint32_t index;  // position in the dense arrays (kPending: in incoming_), or next free slot
    uint32_t generation;
    // The other live tweens of the same target, as a list through the slots (UINT32_MAX ends).
    uint32_t nextOfTarget = UINT32_MAX, prevOfTarget = UINT32_MAX;
  };
  class BusyScope;

  // What the step writes. The common kinds are stepped without a type-erased call: a float
  // through a plain function pointer, a Transform's vector straight through its target.
  enum class Kind : uint8_t { Generic, Float, Position, LocalPosition, LocalScale };
  struct BoxDeleter {
    void (*destroy)(void*);  // only called on a non-null pointer
    void operator()(void* p) const { destroy(p); }
  };
  using Box = std::unique_ptr<void, BoxDeleter>;
  /// A float setter as `call(storage, value)`. A small trivially copyable setter lives in
  /// `storage` itself; a larger one on the heap, owned by `owner`, with `storage` holding its
  /// address (stable while the tween records move).
  struct FloatSink {
    void (*call)(void* storage, float value) = nullptr;
    alignas(void*) unsigned char storage[sizeof(void*)] = {};
    Box owner;
  };

  /// The live manager behind a Tween handle's manager id, or null once it is gone.
  static TweenManager* FromId(HandleId id);

  template <class V, class Get, class Set>
  Tween Make(Get getter, Set setter, V end, float duration, HandleId target) {
    TweenValues values;
    TweenTraits<V>::Pack(end, values.to);
    BeginFn begin = [get = std::move(getter)](TweenValues& v) mutable {
      TweenTraits<V>::Pack(get(), v.from);
    };
    if constexpr (std::is_same_v<V, float>) {
      return AddFloat(values, std::move(begin), MakeSink(std::move(setter)), duration, target);
    } else {
      return Add(
          values, std::move(begin),
          [set = std::move(setter)](const TweenValues& v, float e, float) mutable {
            set(TweenTraits<V>::Interpolate(v.from, v.to, e));
          },
          duration, target);
    }
  }

  template <class Set>
  static FloatSink MakeSink(Set set) {
    FloatSink sink;
    if constexpr (sizeof(Set) <= sizeof(sink.storage) && alignof(Set) <= alignof(void*) &&
                  std::is_trivially_copyable_v<Set>) {
      ::new (static_cast<void*>(sink.storage)) Set(std::move(set));
      sink.call = [](void* storage, float v) {
        std::invoke(*std::launder(static_cast<Set*>(storage)), v);
      };
    } else {
      Set* boxed = new Set(std::move(set));
      sink.owner = Box(boxed, BoxDeleter{[](void* p) { delete static_cast<Set*>(p); }});
      ::new (static_cast<void*>(sink.storage)) Set*(boxed);
      sink.call = [](void* storage, float v) {
        std::invoke(**std::launder(static_cast<Set**>(storage)), v);
      };
    }
    return sink;
  }

  Tween Add(const TweenValues& values, BeginFn begin, ApplyFn apply, float duration,
            HandleId target);
  Tween AddFloat(const TweenValues& values, BeginFn begin, FloatSink sink, float duration,
                 HandleId target);
  Tween AddTransform(Kind kind, Transform& transform, Vec3 end, float duration);
  Tween Insert(Hot& h, Cold& c);
  void Apply(Hot& h, Cold& c, float eased, float linear);
  void Demote(Hot& h, Cold& c);
  bool Locate(HandleId id, Hot*& hot, Cold*& cold) const;
  size_t PlanChunk(size_t begin, size_t end, float gameSeconds, float realSeconds);
  template <bool kPlanned>
  void Step(size_t i, float gameSeconds, float realSeconds);
  void StepEdge(Hot& h, Cold& c);
  bool EndPasses(Hot& h, Cold& c);
  void Begin(Hot& h, Cold& c);
  void CallUpdate(Hot& h, Cold& c);
  void Stop(Hot& h, Cold& c, bool complete);
  void Retire(Hot& h, Cold& c, bool completed);
  void Settle(bool compact);

  // Option setters behind the Tween handle.
  void SetEase(HandleId id, Ease ease);
  void SetDelay(HandleId id, float seconds);
  void SetLoops(HandleId id, int count, LoopType type);
  void SetUpdate(HandleId id, bool realTime);
  void SetTarget(HandleId id, HandleId target);
  void SetOnComplete(HandleId id, std::function<void()> callback);
  void SetOnUpdate(HandleId id, std::function<void()> callback);
  void SetOnKill(HandleId id, std::function<void()> callback);

  HandleId id_;
  std::vector<Hot> hot_;    // stepped every frame, in creation order
  std::vector<Cold> cold_;  // parallel to hot_: what the step rarely needs
  // Created while a callback runs; boxed so nothing moves under a running callback.
  std::vector<std::unique_ptr<Entry>> incoming_;
  std::vector<Slot> slots_;
  uint32_t freeSlot_;
  size_t deadCount_ = 0;
  // The live tweens of each target, as the first slot of its list, so that asking about or
  // killing the tweens of a target costs only its own tweens: a crowd's health bars ask on
  // every hit.
  std::unordered_map<uint64_t, uint32_t> liveByTarget_;
  void LinkTarget(uint32_t slot, HandleId target);
  void UnlinkTarget(uint32_t slot, HandleId target);
  // Kills under way, as a stack: a callback's own KillTweensOf pushes above and pops back.
  std::vector<std::pair<uint32_t, HandleId>> killScratch_;
  static uint64_t TargetKey(HandleId id) {
    return (static_cast<uint64_t>(id.generation) << 32) | id.index;
  }
  int busy_ = 0;                 // depth of user callbacks on the stack
  std::unique_ptr<Plan> plan_;   // scratch of the running pass
  std::vector<bool> planChunk_;  // per chunk of hot_: its curves alternated enough last frame
  // Bumped by every change to what a pass's plan was made from (see PlanChunk).
  uint32_t planVersion_ = 0;
};

}  // namespace Tarvio::Engine
