#pragma once
// Plays an animator controller (see AnimatorController.h) on game time: parameters set by the
// game drive transitions between states, and clip events call the components of the animator's
// object that implement AnimationEventReceiver.
//
//   animator->SetBool("walk", true);
//   animator->SetTrigger("attack");        // consumed by the transition that takes it
//
// Every live animator steps once per frame in the animate phase (after OnUpdate and the
// routines, before OnLateUpdate) through Animators; at time scale 0 nothing moves and no event
// fires. Within one step the animator plays up to each exit time it reaches, takes the
// transition there and plays the rest of the step in the new state, so a long frame fires every
// event it crosses, once each and in the order they were reached. During a cross-fade both
// states play and both raise their events. Disabling the animator pauses it where it is.

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"

namespace Tarvio::Engine {

/// Implemented by components that handle clip events of an animator on their object.
class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  /// Called for each event a clip raises; returns whether this component handles `name`.
  virtual bool OnAnimationEvent(std::string_view name) = 0;
};

class Animator : public Component {
  TARVIO_COMPONENT(Animator)

 public:
  /// Resource path of the controller ("Animators/Goblin"); setting it loads it on next use.
  const std::string& controllerPath() const { return controllerPath_; }
  void controllerPath(std::string path);
  /// The controller in use (null when none is set or it failed to load).
  const AnimatorController* controller();
  /// Uses `controller` directly; parameters and state start over from its defaults.
  void SetController(std::shared_ptr<const AnimatorController> controller);

  /// Playback rate of the whole animator (not negative).
  float speed() const { return speed_; }
  void speed(float value);

  // Parameters. Unknown names and names of another type are warned about once per animator and
  // otherwise ignored (getters return false / 0).
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name);
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  /// Whether the trigger is set and not yet consumed.
  bool IsTriggerSet(std::string_view name);
  bool HasParameter(std::string_view name);

  // Playback, for the renderer's poses and for tests.
  /// The state playing (the destination of a cross-fade); empty without a controller.
  std::string_view currentStateName();
  bool IsInState(std::string_view name) { return currentStateName() == name; }
  /// State time over clip length: keeps growing past 1 (each loop adds 1; a clip that does not
  /// loop holds its last pose).
  float normalizedTime();
  /// The clip of the current state and the time within it in seconds, in [0, length].
  std::string_view currentClipName();
  float currentClipTime();
  bool IsInTransition();
  /// Progress of the cross-fade in [0, 1]; 0 when none runs.
  float transitionProgress();
  /// The state being faded out (weight 1 - transitionProgress()); empty when no cross-fade runs.
  std::string_view previousStateName();
  float previousNormalizedTime();
  std::string_view previousClipName();
  float previousClipTime();

  /// Jumps to `state` at once (no cross-fade) at `normalizedTime`; false for an unknown state.
  bool Play(std::string_view state, float normalizedTime = 0.0f);
  /// Back to the default state with every parameter at its default.
  void Rebind();
  /// Advances by `seconds` of animation time (before `speed`), taking transitions and raising
  /// events. Animators calls it each frame with the game's frame time.
  void Advance(float seconds);

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Playback {
    int state = -1;
    int clip = 0;
    double time = 0;       // seconds into the state (unbounded), in clip time
    bool started = false;  // false until the first advance, which includes time 0's events
  };
  struct PendingEvent {
    double at;  // seconds into the step
    const std::string* name;
  };

  bool EnsureController();
  int Parameter(std::string_view name, AnimatorParameterType type);
  void Warn(std::string_view name, std::string_view problem);
  const AnimationClip& ClipOf(const Playback& p) const;
  float StateSpeed(const Playback& p) const;
  double NormalizedOf(const Playback& p) const;
  float ClipTimeOf(const Playback& p) const;
  Playback Enter(int state, float normalizedOffset) const;
  bool ConditionsHold(const AnimatorTransition& t) const;
  /// ConditionsHold for the `index`-th any-state transition (`any`) or the current state's own.
  bool Holds(bool any, size_t index, const AnimatorTransition& t) const;
  /// A parameter's value changed: conditions worked out before no longer hold for sure.
  void SetValue(int index, float value) {
    const bool same = values_[index] == value;
    values_[index] = value;
    if (same) return;
    ++valuesSerial_;
    if (index < 64) {
      const uint64_t bit = uint64_t{1} << index;
      nonZero_ = value != 0.0f ? nonZero_ | bit : nonZero_ & ~bit;
    }
  }
  bool ExitReached(const Playback& p, const AnimatorTransition& t) const;
  struct NextExit {
    double seconds;    // of step until then
    double stateTime;  // the state's time there
  };
  /// The next exit time of a transition whose conditions hold.
  NextExit FindNextExit() const;
  bool TryTransition();
  void Take(const AnimatorTransition& t);
  /// Plays `p` on by `stepSeconds` (or up to state time `landAt` exactly), gathering its events.
  void Collect(Playback& p, double stepSeconds, std::vector<PendingEvent>& out,
               double landAt = NAN) const;
  /// Calls the receivers; false when the animator went away or was reset meanwhile.
  bool Dispatch(std::vector<PendingEvent>& events, uint64_t serial);

  std::string controllerPath_;
  float speed_ = 1.0f;

  std::shared_ptr<const AnimatorController> controller_;
  bool loadTried_ = false;
  std::vector<float> values_;  // per parameter; bools and triggers as 0 / 1
  // Bumped whenever a value changes. Which transitions' conditions hold is kept for one serial
  // and state (most steps change neither), per transition as a bit; only the first 64 any-state
  // and 64 own transitions are kept, the rest are worked out each time.
  uint64_t valuesSerial_ = 0;
  mutable uint64_t holdSerial_ = ~uint64_t{0};
  mutable int holdState_ = -1;
  mutable uint64_t anyHold_ = 0, stateHold_ = 0;
  // Bit i: parameter i (below 64) is not zero. Scripts set the same bools and reset the same
  // triggers every frame: one that finds its bit as it wants it reads no value.
  uint64_t nonZero_ = 0;
  Playback current_;
  Playback previous_;
  bool inTransition_ = false;
  double fadeElapsed_ = 0;
  double fadeDuration_ = 0;
  uint64_t serial_ = 0;                 // bumped when playback is replaced from outside a step
  std::vector<std::string> warned_;     // parameters already warned about
  std::vector<std::string> unhandled_;  // events already warned about
  std::vector<PendingEvent> scratch_;
  friend class Animators;
  int liveIndex_ = -1;  // slot in the world's Animators while enabled
};

}  // namespace Tarvio::Engine
