#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/anim/Animators.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Tarvio::Engine {

namespace {
// Float slack for "has the state reached its exit time": sub-steps land on exit times up to
// rounding.
constexpr double kTimeSlack = 1e-6;
// Transitions taken within one step before the rest of the step is played without taking more:
// a ring of transitions whose conditions all hold would otherwise never let time pass.
constexpr int kMaxTransitionsPerStep = 8;
constexpr int kMaxSubSteps = 64;
// Loops of one clip scanned for events in one sub-step; only a clip far shorter than a frame
// would reach it.
constexpr int kMaxLoopsPerSubStep = 256;
}  // namespace

// ---- set-up -----------------------------------------------------------------------------------

void Animator::controllerPath(std::string path) {
  controllerPath_ = std::move(path);
  controller_.reset();
  loadTried_ = false;
  ++serial_;  // a step in progress must not go on with the old controller
}

const AnimatorController* Animator::controller() {
  return EnsureController() ? controller_.get() : nullptr;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  loadTried_ = true;
  warned_.clear();
  Rebind();
}

void Animator::speed(float value) {
  if (std::isfinite(value)) speed_ = std::max(value, 0.0f);
}

bool Animator::EnsureController() {
  if (controller_) return true;
  if (loadTried_ || controllerPath_.empty()) return false;
  loadTried_ = true;
  auto loaded = Animators::Of(world()).Load(controllerPath_);
  if (!loaded) {
    Log::Error("Animator on '" + gameObject().name() + "': no usable controller at '" +
               controllerPath_ + "'");
    return false;
  }
  controller_ = std::move(loaded);
  Rebind();
  return true;
}

void Animator::Rebind() {
  ++serial_;
  inTransition_ = false;
  fadeElapsed_ = fadeDuration_ = 0;
  previous_ = {};
  values_.clear();
  if (!controller_) {
    current_ = {};
    return;
  }
  ++valuesSerial_;
  nonZero_ = 0;
  for (const AnimatorParameter& p : controller_->parameters()) {
    values_.push_back(p.type == AnimatorParameterType::Trigger ? 0.0f : p.defaultValue);
    if (values_.back() != 0.0f && values_.size() <= 64)
      nonZero_ |= uint64_t{1} << (values_.size() - 1);
  }
  current_ = Enter(controller_->defaultState(), 0.0f);
}

void Animator::VisitFields(FieldVisitor& v) {
  v("controller", controllerPath_);
  v("speed", speed_);
}

void Animator::OnCreate() {
  EnsureController();
}

void Animator::OnEnable() {
  Animators::Of(world()).Add(this);
}

void Animator::OnDisable() {
  Animators::Of(world()).Remove(this);
}

// ---- parameters -------------------------------------------------------------------------------

void Animator::Warn(std::string_view name, std::string_view problem) {
  if (std::find(warned_.begin(), warned_.end(), name) != warned_.end()) return;
  warned_.emplace_back(name);
  Log::Warning("Animator on '" + gameObject().name() + "': parameter '" + std::string(name) + "' " +
               std::string(problem));
}

int Animator::Parameter(std::string_view name, AnimatorParameterType type) {
  if (!EnsureController()) return -1;
  int i = controller_->FindParameter(name);
  if (i < 0) {
    Warn(name, "does not exist");
    return -1;
  }
  if (controller_->parameters()[i].type != type) {
    static constexpr const char* kNames[] = {"bool", "trigger", "float"};
    Warn(name, std::string("is not a ") + kNames[static_cast<int>(type)] + " parameter");
    return -1;
  }
  return i;
}

void Animator::SetBool(std::string_view name, bool value) {
  int i = Parameter(name, AnimatorParameterType::Bool);
  // A bool holds exactly 0 or 1, so its bit says all there is to know.
  if (i >= 0 && !(i < 64 && ((nonZero_ >> i) & 1) == static_cast<uint64_t>(value)))
    SetValue(i, value ? 1.0f : 0.0f);
}
bool Animator::GetBool(std::string_view name) {
  int i = Parameter(name, AnimatorParameterType::Bool);
  return i >= 0 && values_[i] != 0.0f;
}
void Animator::SetFloat(std::string_view name, float value) {
  int i = Parameter(name, AnimatorParameterType::Float);
  if (i >= 0 && std::isfinite(value)) SetValue(i, value);
}
float Animator::GetFloat(std::string_view name) {
  int i = Parameter(name, AnimatorParameterType::Float);
  return i >= 0 ? values_[i] : 0.0f;
}
void Animator::SetTrigger(std::string_view name) {
  int i = Parameter(name, AnimatorParameterType::Trigger);
  if (i >= 0) SetValue(i, 1.0f);
}
void Animator::ResetTrigger(std::string_view name) {
  int i = Parameter(name, AnimatorParameterType::Trigger);
  // Reset every frame by scripts that only sometimes set it: the common case reads no value.
  if (i >= 64 || (i >= 0 && (nonZero_ >> i) & 1)) SetValue(i, 0.0f);
}
bool Animator::IsTriggerSet(std::string_view name) {
  int i = Parameter(name, AnimatorParameterType::Trigger);
  return i >= 0 && values_[i] != 0.0f;
}
bool Animator::HasParameter(std::string_view name) {
  return EnsureController() && controller_->FindParameter(name) >= 0;
}

// ---- playback queries -------------------------------------------------------------------------

const AnimationClip& Animator::ClipOf(const Playback& p) const {
  return controller_->states()[p.state].clips[p.clip];
}

float Animator::StateSpeed(const Playback& p) const {
  return controller_->states()[p.state].speed;
}

double Animator::NormalizedOf(const Playback& p) const {
  return p.time / ClipOf(p).length;
}

std::string_view Animator::currentStateName() {
  if (!EnsureController() || current_.state < 0) return {};
  return controller_->states()[current_.state].name;
}

float Animator::normalizedTime() {
  if (!EnsureController() || current_.state < 0) return 0.0f;
  return static_cast<float>(NormalizedOf(current_));
}

std::string_view Animator::currentClipName() {
  if (!EnsureController() || current_.state < 0) return {};
  return ClipOf(current_).name;
}

float Animator::ClipTimeOf(const Playback& p) const {
  const AnimationClip& clip = ClipOf(p);
  if (!clip.loop) return static_cast<float>(std::min<double>(p.time, clip.length));
  return static_cast<float>(std::fmod(p.time, static_cast<double>(clip.length)));
}

float Animator::currentClipTime() {
  if (!EnsureController() || current_.state < 0) return 0.0f;
  return ClipTimeOf(current_);
}

bool Animator::IsInTransition() {
  return EnsureController() && inTransition_;
}

float Animator::transitionProgress() {
  if (!IsInTransition() || fadeDuration_ <= 0) return 0.0f;
  return static_cast<float>(std::clamp(fadeElapsed_ / fadeDuration_, 0.0, 1.0));
}

std::string_view Animator::previousStateName() {
  if (!IsInTransition()) return {};
  return controller_->states()[previous_.state].name;
}

float Animator::previousNormalizedTime() {
  return IsInTransition() ? static_cast<float>(NormalizedOf(previous_)) : 0.0f;
}

std::string_view Animator::previousClipName() {
  if (!IsInTransition()) return {};
  return ClipOf(previous_).name;
}

float Animator::previousClipTime() {
  return IsInTransition() ? ClipTimeOf(previous_) : 0.0f;
}

bool Animator::Play(std::string_view state, float normalizedTime) {
  if (!EnsureController()) return false;
  int s = controller_->FindState(state);
  if (s < 0) {
    Log::Warning("Animator on '" + gameObject().name() + "': no state named '" +
                 std::string(state) + "'");
    return false;
  }
  ++serial_;
  inTransition_ = false;
  previous_ = {};
  current_ = Enter(s, std::isfinite(normalizedTime) ? std::max(normalizedTime, 0.0f) : 0.0f);
  return true;
}

// ---- stepping ---------------------------------------------------------------------------------

Animator::Playback Animator::Enter(int state, float normalizedOffset) const {
  Playback p;
  p.state = state;
  const AnimatorState& s = controller_->states()[state];
  if (s.selectParameter >= 0) {
    float v = values_[s.selectParameter];
    int last = static_cast<int>(s.clips.size()) - 1;
    p.clip = v <= 0.0f ? 0 : (v >= static_cast<float>(last) ? last : Mathf::RoundToInt(v));
  }
  p.time = static_cast<double>(normalizedOffset) * s.clips[p.clip].length;
  return p;
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    float v = values_[c.parameter];
    switch (c.mode) {
      case AnimatorCondition::Mode::BoolEquals:
        if ((v != 0.0f) != (c.threshold != 0.0f)) return false;
        break;
      case AnimatorCondition::Mode::Trigger:
        if (v == 0.0f) return false;
        break;
      case AnimatorCondition::Mode::FloatGreater:
        if (!(v > c.threshold)) return false;
        break;
      case AnimatorCondition::Mode::FloatLess:
        if (!(v < c.threshold)) return false;
        break;
    }
  }
  return true;
}

bool Animator::Holds(bool any, size_t index, const AnimatorTransition& t) const {
  if (index >= 64) return ConditionsHold(t);
  if (holdSerial_ != valuesSerial_ || holdState_ != current_.state) {
    holdSerial_ = valuesSerial_;
    holdState_ = current_.state;
    anyHold_ = stateHold_ = 0;
    const auto& anyList = controller_->anyStateTransitions();
    for (size_t i = 0; i < anyList.size() && i < 64; ++i)
      if (ConditionsHold(anyList[i])) anyHold_ |= uint64_t{1} << i;
    const auto& own = controller_->states()[current_.state].transitions;
    for (size_t i = 0; i < own.size() && i < 64; ++i)
      if (ConditionsHold(own[i])) stateHold_ |= uint64_t{1} << i;
  }
  return ((any ? anyHold_ : stateHold_) >> index) & 1;
}

bool Animator::ExitReached(const Playback& p, const AnimatorTransition& t) const {
  if (!t.hasExitTime) return true;
  double n = NormalizedOf(p);
  if (!ClipOf(p).loop || t.exitTime >= 1.0f) return n >= t.exitTime - kTimeSlack;
  // Below 1 on a loop: the later part of every loop, from the exit time to the wrap.
  double loopStart = std::floor(n + kTimeSlack);
  return n - loopStart >= t.exitTime - kTimeSlack;
}

Animator::NextExit Animator::FindNextExit() const {
  NextExit best{std::numeric_limits<double>::infinity(), 0};
  const AnimatorState& s = controller_->states()[current_.state];
  float rate = s.speed;
  if (rate <= 0.0f) return best;
  const AnimationClip& clip = ClipOf(current_);
  double n = NormalizedOf(current_);
  for (size_t i = 0; i < s.transitions.size(); ++i) {
    const AnimatorTransition& t = s.transitions[i];
    if (!t.hasExitTime || ExitReached(current_, t) || !Holds(false, i, t)) continue;
    // The loop is counted as ExitReached counts it, so a time a hair before a wrap aims at the
    // next loop's exit point and not at one already behind.
    double target =
        (!clip.loop || t.exitTime >= 1.0f) ? t.exitTime : std::floor(n + kTimeSlack) + t.exitTime;
    double at = target * clip.length;
    double seconds = std::max((at - current_.time) / rate, 0.0);
    if (seconds < best.seconds) best = {seconds, at};
  }
  return best;
}

bool Animator::TryTransition() {
  const auto& anyList = controller_->anyStateTransitions();
  for (size_t i = 0; i < anyList.size(); ++i) {
    const AnimatorTransition& t = anyList[i];
    if (t.target == current_.state && !t.canTransitionToSelf) continue;
    if (Holds(true, i, t)) {
      Take(t);
      return true;
    }
  }
  // A cross-fade runs to its end before the new state's own transitions are looked at.
  if (inTransition_) return false;
  const auto& own = controller_->states()[current_.state].transitions;
  for (size_t i = 0; i < own.size(); ++i) {
    const AnimatorTransition& t = own[i];
    if (ExitReached(current_, t) && Holds(false, i, t)) {
      Take(t);
      return true;
    }
  }
  return false;
}

void Animator::Take(const AnimatorTransition& t) {
  for (const AnimatorCondition& c : t.conditions)
    if (c.mode == AnimatorCondition::Mode::Trigger) SetValue(c.parameter, 0.0f);
  if (t.duration > 0.0f) {
    previous_ = current_;
    inTransition_ = true;
    fadeElapsed_ = 0;
    fadeDuration_ = t.duration;
  } else {
    inTransition_ = false;
    previous_ = {};
  }
  current_ = Enter(t.target, t.offset);
}

void Animator::Collect(Playback& p, double stepSeconds, std::vector<PendingEvent>& out,
                       double landAt) const {
  const AnimationClip& clip = ClipOf(p);
  double rate = StateSpeed(p);
  double t0 = p.time;
  // Landing on an exit point exactly: an event there must fire in this sub-step, before the
  // transition, and not be left a rounding error ahead.
  double t1 = std::isnan(landAt) ? t0 + stepSeconds * rate : std::max(landAt, t0);
  bool includeStart = !p.started;
  p.started = true;
  p.time = t1;
  if (clip.events.empty() || rate <= 0.0) return;
  // Events fire when playback passes their time: (t0, t1], and [t0, t1] on a state's first
  // advance so that events at 0 fire on entry. On a loop, an event at the clip's end and one at
  // its start both fire at the wrap, end first.
  auto consider = [&](double at, const AnimationEventDef& e) {
    if ((at > t0 || (includeStart && at >= t0)) && at <= t1)
      out.push_back({(at - t0) / rate, &e.name});
  };
  if (!clip.loop) {
    for (const AnimationEventDef& e : clip.events) consider(e.time, e);
    return;
  }
  double length = clip.length;
  double first = std::floor(t0 / length);
  if (first > 0 && !includeStart) first -= 1;  // an event at the end of the loop before t0
  double last = std::floor(t1 / length);
  for (double k = std::max(first, 0.0), loops = 0; k <= last && loops < kMaxLoopsPerSubStep;
       ++k, ++loops)
    for (const AnimationEventDef& e : clip.events) consider(k * length + e.time, e);
}

void Animator::Advance(float seconds) {
  if (!EnsureController() || current_.state < 0) return;
  double remaining = static_cast<double>(seconds) * speed_;
  if (!(remaining > 0.0)) return;
  uint64_t serial = serial_;
  int transitions = 0;
  for (int sub = 0; sub < kMaxSubSteps; ++sub) {
    while (transitions < kMaxTransitionsPerStep && TryTransition()) ++transitions;
    if (remaining <= 0.0) break;
    double step = remaining;
    double landAt = NAN;
    // Stop at the next exit time, so the transition there is taken at that moment and the rest
    // of the step plays in the state it leads to.
    if (!inTransition_ && transitions < kMaxTransitionsPerStep && sub + 1 < kMaxSubSteps) {
      NextExit exit = FindNextExit();
      if (exit.seconds <= step) {
        step = exit.seconds;
        landAt = exit.stateTime;
      }
    }
    scratch_.clear();
    if (inTransition_) Collect(previous_, step, scratch_);
    Collect(current_, step, scratch_, landAt);
    if (inTransition_) {
      fadeElapsed_ += step;
      if (fadeElapsed_ >= fadeDuration_ - kTimeSlack) {
        inTransition_ = false;
        previous_ = {};
      }
    }
    remaining -= step;
    if (remaining < kTimeSlack * 1e-3) remaining = 0.0;
    if (!scratch_.empty() && !Dispatch(scratch_, serial)) return;
  }
}

bool Animator::Dispatch(std::vector<PendingEvent>& events, uint64_t serial) {
  // The fading-out state's events were collected first: at equal times they stay first.
  std::stable_sort(events.begin(), events.end(),
                   [](const PendingEvent& a, const PendingEvent& b) { return a.at < b.at; });
  // A handler may change anything, including this list's storage (a nested Advance) and the
  // controller (whose strings the events point at): work on copies.
  std::vector<std::string> names;
  names.reserve(events.size());
  for (const PendingEvent& e : events) names.push_back(*e.name);
  Ref<Animator> self(this);
  for (const std::string& name : names) {
    std::vector<Ref<Component>> receivers;
    gameObject().ForEachComponent([&receivers](Component* c) {
      if (dynamic_cast<AnimationEventReceiver*>(c)) receivers.emplace_back(c);
    });
    bool handled = false;
    for (const Ref<Component>& r : receivers) {
      Component* c = r.Get();
      if (!c || !c->isActiveAndEnabled()) continue;
      handled |= dynamic_cast<AnimationEventReceiver*>(c)->OnAnimationEvent(name);
      if (!self || serial_ != serial) return false;
    }
    // Once per name: a footstep without a listener would otherwise warn every step.
    if (!handled && std::find(unhandled_.begin(), unhandled_.end(), name) == unhandled_.end()) {
      unhandled_.push_back(name);
      Log::Warning("Animator on '" + gameObject().name() + "': animation event '" + name +
                   "' has no receiver");
    }
    if (!self || !isActiveAndEnabled() || serial_ != serial) return false;
  }
  return true;
}

}  // namespace Tarvio::Engine
