#pragma once
// Handle to one running tween, with the fluent options. Handles are generational: once the tween
// finished, was killed, or its world is gone, the handle reads inactive and every call on it is a
// harmless no-op, so game code may keep handles around without tracking their tweens' ends.

#include <cstdint>
#include <functional>

#include "platform/core/Handle.h"
#include "platform/core/Object.h"
#include "platform/tween/Easing.h"

namespace Tarvio::Engine {

class TweenManager;

enum class LoopType : uint8_t {
  Restart,  // every pass runs start → end
  Yoyo,     // every second pass runs end → start, along the same curve mirrored in time
};

class Tween {
 public:
  Tween() = default;

  bool IsActive() const;

  /// Default Ease::OutQuad.
  Tween& SetEase(Ease ease);
  /// Seconds of the tween's clock before it starts; ignored once it started. The start value is
  /// read when the delay ends, so a tween delayed until another one finishes starts from where
  /// that one left the value.
  Tween& SetDelay(float seconds);
  /// `count` passes in all (0 counts as 1, −1 runs forever). SetLoops(2, LoopType::Yoyo) plays
  /// once forward and once back, ending exactly on the start value.
  Tween& SetLoops(int count, LoopType type = LoopType::Restart);
  /// True: real time, running on while the time scale is 0. False (default): game time.
  Tween& SetUpdate(bool realTime);
  /// The object the tween animates: it stops, untouched, once this object is destroyed, and
  /// KillTweensOf/IsTweening find it by this object. Transform shortcuts set their Transform.
  Tween& SetTarget(Ref<Object> target);
  /// Runs once, after the end value was set. Not for tweens that loop forever.
  Tween& OnComplete(std::function<void()> callback);
  /// Runs after every step that set a value.
  Tween& OnUpdate(std::function<void()> callback);
  /// Runs once whenever the tween goes away: completed, killed, or stopped by a destroyed target.
  Tween& OnKill(std::function<void()> callback);

  /// Stops the tween; with `complete`, first sets its end value and runs OnComplete (a tween still
  /// in its delay reads its start value first). A tween that loops forever ends its current pass.
  void Kill(bool complete = false);
  void Complete() { Kill(true); }

  HandleId id() const { return tween_; }
  bool operator==(const Tween&) const = default;

 private:
  friend class TweenManager;
  Tween(HandleId manager, HandleId tween) : manager_(manager), tween_(tween) {}
  TweenManager* manager() const;

  HandleId manager_;
  HandleId tween_;
};

}  // namespace Tarvio::Engine
