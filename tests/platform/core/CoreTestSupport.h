#pragma once
// Shared pieces of the core tests: a component that writes each callback it receives into one
// log, so a test can assert the order of everything in a single place, and hooks that let a test
// act from inside a callback.

#include <bit>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/World.h"

namespace Tarvio::Engine::testing {

using CallLog = std::vector<std::string>;

class Recorder : public Component {
  TARVIO_COMPONENT(Recorder)
 public:
  /// Every Recorder of the running test writes here ("label.Callback").
  static inline CallLog* log = nullptr;

  std::string label = "r";
  int counter = 0;
  Ref<Transform> target;
  /// Runs inside the named callback ("Create", "Update", ...), after it was logged.
  std::map<std::string, std::function<void(Recorder&)>> hooks;

  void VisitFields(FieldVisitor& v) override {
    v("label", label);
    v("counter", counter);
    v("target", target);
  }

  void OnCreate() override { Note("Create"); }
  void OnEnable() override { Note("Enable"); }
  void OnStart() override { Note("Start"); }
  void OnFixedUpdate() override { Note("FixedUpdate"); }
  void OnUpdate() override { Note("Update"); }
  void OnLateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("Disable"); }
  void OnDestroy() override { Note("Destroy"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Note("Quit"); }

  void Note(const std::string& what) {
    if (log) log->push_back(label + "." + what);
    auto it = hooks.find(what);
    if (it == hooks.end()) return;
    auto hook = it->second;  // the hook may replace or clear itself
    hook(*this);
  }
};

/// A fixture with a world and the shared log, cleared of the noise a test does not ask about.
class CoreTest : public ::testing::Test {
 protected:
  CoreTest() { Recorder::log = &log; }
  ~CoreTest() override {
    // Hooks may capture locals of the test body, which are gone by now; teardown must not run them.
    for (Recorder* r : world.FindObjectsOfType<Recorder>(true)) r->hooks.clear();
    for (GameObject* t : world.templates())
      for (Recorder* r : t->GetComponentsInChildren<Recorder>(true)) r->hooks.clear();
    Recorder::log = nullptr;
  }

  /// Labelled before it is added, so its first callbacks already carry the label.
  static Recorder* AddRecorder(GameObject* go, const std::string& label) {
    auto r = std::make_unique<Recorder>();
    r->label = label;
    return static_cast<Recorder*>(go->AddComponent(std::move(r)));
  }
  /// The log without per-frame callbacks, which most scenarios do not care about.
  CallLog Events() const {
    CallLog out;
    for (const std::string& e : log)
      if (!EndsWith(e, ".FixedUpdate") && !EndsWith(e, ".Update") && !EndsWith(e, ".LateUpdate"))
        out.push_back(e);
    return out;
  }
  CallLog Take() {
    CallLog out = std::move(log);
    log.clear();
    return out;
  }
  static bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
  }

  CallLog log;
  World world{WorldConfig{7}};
};

/// Folds the exact bits of a float into an FNV-1a hash.
inline void HashFloat(uint64_t& h, float f) {
  uint32_t bits = std::bit_cast<uint32_t>(f);
  for (int i = 0; i < 4; ++i) {
    h ^= (bits >> (8 * i)) & 0xFFu;
    h *= 1099511628211ull;
  }
}

}  // namespace Tarvio::Engine::testing
