/*
 * Turns a controller's JSON into an AnimatorController handed out as const, or into a list of
 * readable faults. FromJson runs a short-lived parser that reads parameters first, then states
 * with their clips, and transitions last, because later stages look up names gathered earlier and
 * store them as list indices. A fault does not stop the walk: it is noted, reading goes on, and
 * half-read entries may stay in the lists. One fault is enough to make the result null, so the
 * animator can use the indices without checking them again.
 */
#include "platform/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Tarvio::Engine {

// Walks one controller file, recording every fault with the path of the field it is in, so one
// run over a broken file reports all of it.
class AnimatorControllerParser {
 public:
  // Both arguments are kept by reference and must outlive the parser.
  AnimatorControllerParser(const std::string& label, std::vector<std::string>& errors)
      : label_(label), errors_(errors) {}

  std::shared_ptr<const AnimatorController> Parse(const Json& json) {
    auto c = std::make_shared<AnimatorController>();
    c->label_ = label_;
    if (!json.is_object()) {
      Error("", "expected an object, got " + Describe(json));
      return nullptr;
    }
    OnlyKeys(json, "", {"parameters", "defaultState", "states", "anyState"});
    ReadParameters(json, *c);
    ReadStates(json, *c);
    // Transitions wait until all states are known, since one may lead to a state declared further
    // down. Index i fits both lists because ReadStates adds an entry even for a broken element;
    // with "states" missing or not an array, the loop does not run.
    for (size_t i = 0; i < c->states_.size(); ++i) {
      const Json& s = json["states"][i];
      std::string path = "states[" + std::to_string(i) + "]";
      if (s.contains("transitions"))
        c->states_[i].transitions = ReadTransitions(s["transitions"], path + ".transitions", *c,
                                                    /*anyState=*/false);
    }
    if (json.contains("anyState"))
      c->anyState_ = ReadTransitions(json["anyState"], "anyState", *c, /*anyState=*/true);
    // A failed lookup leaves -1 in defaultState_, which is harmless because the error recorded
    // with it makes Parse return null.
    if (json.contains("defaultState")) {
      const Json& d = json["defaultState"];
      if (!d.is_string())
        Error("defaultState", "expected a state name, got " + Describe(d));
      else if ((c->defaultState_ = c->FindState(d.get<std::string>())) < 0)
        Error("defaultState", "no state named '" + d.get<std::string>() + "'");
    }
    // Tests the parser's own flag and not errors_, which may already hold messages from the
    // caller.
    if (failed_) return nullptr;
    return c;
  }

 private:
  static std::string Describe(const Json& j) {
    std::string text = j.dump();
    // Text of more than 40 characters is cut to 37 plus three dots, so a whole object in the wrong
    // place cannot flood the message.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return std::string(j.type_name()) + " " + text;
  }

  // Records and returns without throwing, so callers must skip whatever they cannot read. A speed
  // of -1 in the first state gives "<label>: states[0].speed: must be at least 0.0, got -1".
  void Error(const std::string& path, const std::string& what) {
    failed_ = true;
    errors_.push_back(label_ + ": " + (path.empty() ? std::string("(root)") : path) + ": " + what);
  }

  // Leaves out the dot at the root: "" and "states" give "states", while "states[0]" and "name"
  // give "states[0].name".
  static std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
  }

  // Makes a misspelt optional field an error; otherwise its default would apply without a word.
  // Expects an object, as key() has no meaning on other iterators, so callers check the type
  // first.
  void OnlyKeys(const Json& obj, const std::string& path,
                std::initializer_list<std::string_view> allowed) {
    for (auto it = obj.begin(); it != obj.end(); ++it)
      if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
        Error(Join(path, it.key()), "unknown field");
  }

  bool RequireObject(const Json& j, const std::string& path) {
    if (j.is_object()) return true;
    Error(path, "expected an object, got " + Describe(j));
    return false;
  }

  // Null means absent or of the wrong type, and `required` affects the absent case alone. The
  // pointer refers into `obj`, so it is good for as long as that document lives.
  const Json* RequireArray(const Json& obj, const std::string& key, const std::string& path,
                           bool required) {
    if (!obj.contains(key)) {
      if (required) Error(Join(path, key), "missing");
      return nullptr;
    }
    const Json& j = obj[key];
    if (j.is_array()) return &j;
    Error(Join(path, key), "expected an array, got " + Describe(j));
    return nullptr;
  }

  // On false `out` is untouched, so a default set beforehand survives, as with the clip name in
  // ReadClip.
  bool ReadString(const Json& obj, const std::string& key, const std::string& path,
                  std::string& out, bool required) {
    if (!obj.contains(key)) {
      if (required) Error(Join(path, key), "missing");
      return false;
    }
    const Json& j = obj[key];
    if (!j.is_string() || j.get<std::string>().empty()) {
      Error(Join(path, key), "expected a non-empty string, got " + Describe(j));
      return false;
    }
    out = j.get<std::string>();
    return true;
  }

  /// A finite number >= `min` (> `min` when `strict`).
  bool ReadNumber(const Json& obj, const std::string& key, const std::string& path, float& out,
                  bool required, float min = -INFINITY, bool strict = false) {
    if (!obj.contains(key)) {
      if (required) Error(Join(path, key), "missing");
      return false;
    }
    const Json& j = obj[key];
    // A value that is not a number becomes NaN and fails the same finite test as the rest. The
    // test is made after narrowing to float, so 1e300, which fits a double, is refused too.
    double v = j.is_number() ? j.get<double>() : NAN;
    if (!std::isfinite(static_cast<float>(v))) {
      Error(Join(path, key), "expected a number, got " + Describe(j));
      return false;
    }
    if (strict ? !(v > min) : !(v >= min)) {
      Error(Join(path, key), std::string("must be ") + (strict ? "greater than " : "at least ") +
                                 Json(min).dump() + ", got " + j.dump());
      return false;
    }
    out = static_cast<float>(v);
    return true;
  }

  // There is no `required` flag: false covers both absent and malformed. A caller that must have
  // the value checks for the key itself, as ReadCondition does for "equals".
  bool ReadBool(const Json& obj, const std::string& key, const std::string& path, bool& out) {
    if (!obj.contains(key)) return false;
    const Json& j = obj[key];
    if (!j.is_boolean()) {
      Error(Join(path, key), "expected true or false, got " + Describe(j));
      return false;
    }
    out = j.get<bool>();
    return true;
  }

  // A parameter's position in this list is its identity from here on: conditions and select states
  // store it, and the animator keeps its values in the same order.
  void ReadParameters(const Json& json, AnimatorController& c) {
    const Json* list = RequireArray(json, "parameters", "", false);
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) {
      const Json& p = (*list)[i];
      std::string path = "parameters[" + std::to_string(i) + "]";
      if (!RequireObject(p, path)) continue;
      OnlyKeys(p, path, {"name", "type", "default"});
      AnimatorParameter param;
      ReadString(p, "name", path, param.name, true);
      std::string type;
      if (ReadString(p, "type", path, type, true)) {
        if (type == "bool")
          param.type = AnimatorParameterType::Bool;
        else if (type == "trigger")
          param.type = AnimatorParameterType::Trigger;
        else if (type == "float")
          param.type = AnimatorParameterType::Float;
        else
          Error(path + ".type",
                "expected \"bool\", \"trigger\" or \"float\", got \"" + type + "\"");
      }
      // Defaults are held as floats whatever the type, true being 1 and false 0. A trigger may not
      // have one because the animator starts triggers unset.
      if (p.contains("default")) {
        if (param.type == AnimatorParameterType::Float) {
          ReadNumber(p, "default", path, param.defaultValue, false);
        } else if (param.type == AnimatorParameterType::Bool) {
          bool b = false;
          if (ReadBool(p, "default", path, b)) param.defaultValue = b ? 1.0f : 0.0f;
        } else {
          Error(path + ".default", "a trigger has no default");
        }
      }
      // Looked up before the push, so the parameter cannot find itself. A second one of the same
      // name could not be reached, since lookups return the first match.
      if (!param.name.empty() && c.FindParameter(param.name) >= 0)
        Error(path + ".name", "a parameter named '" + param.name + "' is already declared");
      c.parameters_.push_back(std::move(param));
    }
  }

  // False means the element was not an object. A clip with faulty fields still returns true, its
  // faults being recorded already. `defaultName` is the state's name, or for select clips
  // something like "Run[1]".
  bool ReadClip(const Json& j, const std::string& path, const std::string& defaultName,
                AnimationClip& clip) {
    if (!RequireObject(j, path)) return false;
    OnlyKeys(j, path, {"name", "length", "loop", "events"});
    clip.name = defaultName;
    if (j.contains("name")) ReadString(j, "name", path, clip.name, false);
    // Zero is refused because the animator divides state time by the length to get normalized
    // time.
    bool haveLength = ReadNumber(j, "length", path, clip.length, true, 0.0f, /*strict=*/true);
    ReadBool(j, "loop", path, clip.loop);
    if (const Json* events = RequireArray(j, "events", path, false)) {
      for (size_t i = 0; i < events->size(); ++i) {
        const Json& e = (*events)[i];
        std::string epath = path + ".events[" + std::to_string(i) + "]";
        if (!RequireObject(e, epath)) continue;
        OnlyKeys(e, epath, {"time", "name"});
        AnimationEventDef def;
        ReadString(e, "name", epath, def.name, true);
        // Without a usable length there is nothing to compare with, and a second message would
        // only mislead. A time equal to the length is accepted: on a looping clip that event fires
        // at the wrap.
        if (ReadNumber(e, "time", epath, def.time, true, 0.0f) && haveLength &&
            def.time > clip.length)
          Error(epath + ".time", "beyond the clip's length of " + Json(clip.length).dump() +
                                     " s, got " + Json(def.time).dump());
        clip.events.push_back(std::move(def));
      }
      // Stable, so events at the same time keep their order in the file; the animator's own sort
      // is stable as well and preserves it when they fire.
      std::stable_sort(clip.events.begin(), clip.events.end(),
                       [](const auto& a, const auto& b) { return a.time < b.time; });
    }
    return true;
  }

  void ReadStates(const Json& json, AnimatorController& c) {
    const Json* list = RequireArray(json, "states", "", true);
    if (!list) return;
    if (list->empty()) Error("states", "a controller needs at least one state");
    for (size_t i = 0; i < list->size(); ++i) {
      const Json& s = (*list)[i];
      std::string path = "states[" + std::to_string(i) + "]";
      AnimatorState state;
      if (RequireObject(s, path)) {
        OnlyKeys(s, path, {"name", "speed", "clip", "select", "transitions"});
        ReadString(s, "name", path, state.name, true);
        // A speed of 0 is allowed and holds the state's time still; exit times still ahead are
        // then not reached.
        ReadNumber(s, "speed", path, state.speed, false, 0.0f);
        bool hasClip = s.contains("clip"), hasSelect = s.contains("select");
        // Equality catches both mistakes at once: neither key given, or both. With both given, the
        // clip is still read but the contents of "select" are not.
        if (hasClip == hasSelect)
          Error(path, "a state needs exactly one of \"clip\" and \"select\"");
        if (hasClip) {
          AnimationClip clip;
          if (ReadClip(s["clip"], path + ".clip", state.name, clip))
            state.clips.push_back(std::move(clip));
        } else if (hasSelect) {
          ReadSelect(s["select"], path + ".select", c, state);
        }
        if (!state.name.empty() && c.FindState(state.name) >= 0)
          Error(path + ".name", "a state named '" + state.name + "' is already declared");
      }
      // Added even when the element was not an object, because Parse pairs states with JSON
      // elements by index and skipping one would shift the rest.
      c.states_.push_back(std::move(state));
    }
  }

  void ReadSelect(const Json& j, const std::string& path, const AnimatorController& c,
                  AnimatorState& state) {
    if (!RequireObject(j, path)) return;
    OnlyKeys(j, path, {"parameter", "clips"});
    std::string param;
    // The parameter must be a float because entering the state rounds its value to a clip index
    // and limits it to the list. With three clips, -1 plays clip 0, 1.4 plays clip 1 and 7 plays
    // clip 2.
    if (ReadString(j, "parameter", path, param, true)) {
      state.selectParameter = c.FindParameter(param);
      if (state.selectParameter < 0)
        Error(path + ".parameter", "no parameter named '" + param + "'");
      else if (c.parameters_[state.selectParameter].type != AnimatorParameterType::Float)
        Error(path + ".parameter", "'" + param + "' is not a float parameter");
    }
    const Json* clips = RequireArray(j, "clips", path, true);
    if (!clips) return;
    // The animator picks a clip without testing for an empty list, so a state with none must not
    // get through.
    if (clips->empty()) Error(path + ".clips", "a select state needs at least one clip");
    for (size_t i = 0; i < clips->size(); ++i) {
      AnimationClip clip;
      std::string cpath = path + ".clips[" + std::to_string(i) + "]";
      if (ReadClip((*clips)[i], cpath, state.name + "[" + std::to_string(i) + "]", clip))
        state.clips.push_back(std::move(clip));
    }
  }

  std::vector<AnimatorTransition> ReadTransitions(const Json& j, const std::string& path,
                                                  const AnimatorController& c, bool anyState) {
    std::vector<AnimatorTransition> out;
    if (!j.is_array()) {
      Error(path, "expected an array, got " + Describe(j));
      return out;
    }
    // File order is priority: the animator takes the first transition in the list that is ready.
    for (size_t i = 0; i < j.size(); ++i) {
      const Json& t = j[i];
      std::string tpath = path + "[" + std::to_string(i) + "]";
      if (!RequireObject(t, tpath)) continue;
      if (anyState)
        OnlyKeys(t, tpath, {"to", "conditions", "duration", "offset", "canTransitionToSelf"});
      else
        OnlyKeys(t, tpath, {"to", "conditions", "exitTime", "duration", "offset"});
      AnimatorTransition tr;
      std::string to;
      if (ReadString(t, "to", tpath, to, true) && (tr.target = c.FindState(to)) < 0)
        Error(tpath + ".to", "no state named '" + to + "'");
      // The flag is set when a valid number was read, so an exitTime of 0 still counts as given.
      // Values above 1 count loops: 2.5 on a looping clip waits for two and a half passes.
      if (!anyState) tr.hasExitTime = ReadNumber(t, "exitTime", tpath, tr.exitTime, false, 0.0f);
      ReadNumber(t, "duration", tpath, tr.duration, false, 0.0f);
      // The offset is a fraction of the target clip's length, not seconds: 0.5 on a 2 s clip
      // starts it at 1 s. The duration above is in seconds, and 0 means a cut without a
      // cross-fade.
      ReadNumber(t, "offset", tpath, tr.offset, false, 0.0f);
      if (anyState) ReadBool(t, "canTransitionToSelf", tpath, tr.canTransitionToSelf);
      // The check after the conditions asks whether "exitTime" is present, not whether it was
      // valid, so a malformed one is not also reported as missing.
      const Json* conds = RequireArray(t, "conditions", tpath, false);
      if (conds)
        for (size_t k = 0; k < conds->size(); ++k)
          ReadCondition((*conds)[k], tpath + ".conditions[" + std::to_string(k) + "]", c, tr);
      // A transition that waits for nothing would be taken on every step.
      if ((!conds || conds->empty()) && !t.contains("exitTime"))
        Error(tpath, anyState ? "an anyState transition needs conditions"
                              : "a transition needs conditions, an exitTime or both");
      out.push_back(std::move(tr));
    }
    return out;
  }

  void ReadCondition(const Json& j, const std::string& path, const AnimatorController& c,
                     AnimatorTransition& tr) {
    if (!RequireObject(j, path)) return;
    AnimatorCondition cond;
    std::string name;
    AnimatorParameterType wanted;
    // The first key found, in the order bool, trigger, float, decides the kind. With both "bool"
    // and "trigger" present it is read as a bool, and "trigger" is reported as an unknown field.
    if (j.contains("bool")) {
      OnlyKeys(j, path, {"bool", "equals"});
      wanted = AnimatorParameterType::Bool;
      cond.mode = AnimatorCondition::Mode::BoolEquals;
      ReadString(j, "bool", path, name, true);
      bool value = false;
      if (!j.contains("equals"))
        Error(path + ".equals", "missing");
      else if (ReadBool(j, "equals", path, value))
        cond.threshold = value ? 1.0f : 0.0f;
    } else if (j.contains("trigger")) {
      OnlyKeys(j, path, {"trigger"});
      wanted = AnimatorParameterType::Trigger;
      cond.mode = AnimatorCondition::Mode::Trigger;
      ReadString(j, "trigger", path, name, true);
    } else if (j.contains("float")) {
      OnlyKeys(j, path, {"float", "greater", "less"});
      wanted = AnimatorParameterType::Float;
      ReadString(j, "float", path, name, true);
      bool greater = j.contains("greater"), less = j.contains("less");
      // Both comparisons are strict. A range takes two conditions on the same parameter, which
      // works because all conditions of a transition must hold.
      if (greater == less) {
        Error(path, "a float condition needs exactly one of \"greater\" and \"less\"");
      } else {
        cond.mode =
            greater ? AnimatorCondition::Mode::FloatGreater : AnimatorCondition::Mode::FloatLess;
        ReadNumber(j, greater ? "greater" : "less", path, cond.threshold, true);
      }
    } else {
      Error(path, "expected {\"bool\": ...}, {\"trigger\": ...} or {\"float\": ...}");
      return;
    }
    // An empty name was already reported by ReadString, so a lookup would only add a second
    // message for the same fault.
    if (name.empty()) return;
    cond.parameter = c.FindParameter(name);
    if (cond.parameter < 0) {
      Error(path, "no parameter named '" + name + "'");
    } else if (c.parameters_[cond.parameter].type != wanted) {
      Error(path, "'" + name + "' is not a " +
                      (wanted == AnimatorParameterType::Bool
                           ? "bool"
                           : (wanted == AnimatorParameterType::Trigger ? "trigger" : "float")) +
                      " parameter");
    }
    // May carry an index of -1 or a parameter of the wrong type, but then an error is recorded and
    // the controller is dropped.
    tr.conditions.push_back(cond);
  }

  const std::string& label_;
  std::vector<std::string>& errors_;
  bool failed_ = false;
};

// Messages are appended to `errors`, which is not cleared first. Null is returned if this run
// added one.
std::shared_ptr<const AnimatorController> AnimatorController::FromJson(
    const Json& json, const std::string& label, std::vector<std::string>& errors) {
  return AnimatorControllerParser(label, errors).Parse(json);
}

// Exact match by linear search, -1 when there is none. ReadStates also calls it on the half-built
// list to find duplicates.
int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

// The index returned is also the parameter's slot in an animator's values, which Rebind fills in
// this order.
int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace Tarvio::Engine
