#pragma once
// An animator controller: parameters, states with their clips, and the transitions between them.
// Controllers are content, one JSON file each under Animators/ ("Animators/Goblin" is
// assets/Animators/Goblin.json), loaded once per world through Animators::Load:
//
//   {
//     "parameters": [
//       {"name": "walk", "type": "bool", "default": false},
//       {"name": "attack", "type": "trigger"},
//       {"name": "PaternTree", "type": "float", "default": 0}
//     ],
//     "defaultState": "Idle",                      optional; the first state otherwise
//     "states": [
//       {"name": "Idle", "clip": {"length": 1.2, "loop": true},
//        "transitions": [{"to": "Walk", "conditions": [{"bool": "walk", "equals": true}],
//                         "duration": 0.1}]},
//       {"name": "Walk", "speed": 1.5,
//        "clip": {"name": "Run", "length": 0.8, "loop": true,
//                 "events": [{"time": 0.2, "name": "SoundFootstep"},
//                            {"time": 0.6, "name": "SoundFootstep"}]},
//        "transitions": [{"to": "Idle", "conditions": [{"bool": "walk", "equals": false}]}]},
//       {"name": "Attack", "clip": {"length": 0.9, "events": [{"time": 0.45, "name":
//       "HitTarget"}]},
//        "transitions": [{"to": "Idle", "exitTime": 1.0, "duration": 0.15}]},
//       {"name": "Patern",
//        "select": {"parameter": "PaternTree", "clips": [{"name": "Slam", "length": 2.0},
//                                                        {"name": "Rain", "length": 3.0}]},
//        "transitions": [{"to": "Idle", "exitTime": 1.0}]}
//     ],
//     "anyState": [{"to": "Attack", "conditions": [{"trigger": "attack"}]}]
//   }
//
// Clips: "length" in seconds (> 0), "loop" (default false), "events" at "time" seconds within
// [0, length], each naming the handler it calls on the animator's object; "name" defaults to the
// state's name. A state has exactly one of "clip" and "select": a select state plays the clip
// whose index is the float parameter's value rounded to the nearest whole number (clamped into
// the list), read when the state is entered. "speed" (default 1, not negative) scales the
// state's playback.
//
// Transitions: all "conditions" must hold — {"bool": p, "equals": b}, {"trigger": p} (the
// trigger is consumed when the transition is taken), {"float": p, "greater": x} or
// {"float": p, "less": x}. "exitTime" (normalised time of the state, >= 0) makes the transition
// wait until the state has played that far; below 1 on a looping clip it applies in every loop.
// A transition needs conditions, an exit time or both. "duration" is the cross-fade in seconds
// (default 0), "offset" the normalised time the target starts at (default 0). A state's
// transitions are tried in order after the "anyState" ones, which take no exit time and skip
// their own target unless "canTransitionToSelf" is true.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Json.h"

namespace Tarvio::Engine {

enum class AnimatorParameterType { Bool, Trigger, Float };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultValue = 0;  // bools and triggers as 0 / 1
};

struct AnimationEventDef {
  float time = 0;  // seconds within the clip
  std::string name;
};

struct AnimationClip {
  std::string name;
  float length = 1;  // seconds, > 0
  bool loop = false;
  std::vector<AnimationEventDef> events;  // ordered by time, ties in file order
};

struct AnimatorCondition {
  enum class Mode { BoolEquals, Trigger, FloatGreater, FloatLess };
  int parameter = -1;
  Mode mode = Mode::Trigger;
  float threshold = 0;  // the bool value (0 / 1) or the float bound
};

struct AnimatorTransition {
  int target = -1;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 0;  // normalised
  float duration = 0;  // seconds
  float offset = 0;    // normalised start time in the target
  bool canTransitionToSelf = false;
};

struct AnimatorState {
  std::string name;
  float speed = 1;
  std::vector<AnimationClip> clips;  // one, or the choices of a select state
  int selectParameter = -1;          // float parameter choosing the clip, or -1
  std::vector<AnimatorTransition> transitions;
};

class AnimatorController {
 public:
  /// Parses a controller; null when the data is bad, with one line per fault appended to
  /// `errors` as "<label>: <field path>: <what>".
  static std::shared_ptr<const AnimatorController> FromJson(const Json& json,
                                                            const std::string& label,
                                                            std::vector<std::string>& errors);

  const std::string& label() const { return label_; }
  const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
  const std::vector<AnimatorState>& states() const { return states_; }
  const std::vector<AnimatorTransition>& anyStateTransitions() const { return anyState_; }
  int defaultState() const { return defaultState_; }
  /// Index of the named state or parameter, or -1.
  int FindState(std::string_view name) const;
  int FindParameter(std::string_view name) const;

 private:
  friend class AnimatorControllerParser;
  std::string label_;
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> anyState_;
  int defaultState_ = 0;
};

}  // namespace Tarvio::Engine
