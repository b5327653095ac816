// Routines: each wait, stopping rules, and routines that stop or destroy their own owner.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "tests/platform/core/CoreTestSupport.h"

namespace Tarvio::Engine::testing {
namespace {

// Runs coroutines on Recorder owners inside a World and checks in which frame each one resumes,
// what stops it and whether its frame is destroyed. StartRoutine runs a routine up to its first
// wait, and stepping the world resumes it later. The routines write progress into a CallLog, and
// EndMarker adds a line when the coroutine frame goes away, whether the body finished or was cut
// off. Tests that set Recorder::log to null do so to keep the owners' lifecycle calls out of the
// comparison.
class RoutineTest : public CoreTest {};

// Records its own end, so a test can see that a stopped routine's frame was destroyed.
struct EndMarker {
  // Must outlive the coroutine frame, because the destructor writes through it. Build the marker
  // in place: a copy would log a second end.
  CallLog* log;
  std::string name;
  ~EndMarker() { log->push_back(name + ".end"); }
};

// One routine per kind of wait; logs "resumed@frame".
template <class W>
Routine WaitOnce(CallLog* log, W wait) {
  co_await std::move(wait);
  log->push_back("resumed@" + std::to_string(Time::frameCount()));
}

// The name is taken by value so that the coroutine frame owns it; a reference to a temporary would
// dangle after the first wait. With frames at 0 the loop never suspends. The marker dies after the
// body's last statement, so ".done" precedes ".end".
Routine Frames(CallLog* log, std::string name, int frames) {
  EndMarker end{log, name};
  for (int i = 0; i < frames; ++i) co_await NextFrame();
  log->push_back(name + ".done@" + std::to_string(Time::frameCount()));
}

// An empty or finished handle causes no wait, so the body goes on in the same frame.
Routine AwaitHandle(CallLog* log, RoutineHandle h) {
  co_await h;
  log->push_back("resumed@" + std::to_string(Time::frameCount()));
}

Routine AwaitNested(CallLog* log, int frames) {
  co_await Frames(log, "nested", frames);
  log->push_back("resumed@" + std::to_string(Time::frameCount()));
  co_await Frames(log, "instant", 0);  // finishes at once: no wait at all
  log->push_back("after-instant@" + std::to_string(Time::frameCount()));
}

TEST_F(RoutineTest, EachWaitResumesInTheRightFrame) {
  // Started from OnUpdate of frame 1 (t = 0.02); frames of 0.02 s.
  struct Case {
    const char* name;
    std::function<Routine(CallLog*, Recorder&)> make;
    // Scales game time only. At scale 1 a 0.05 s wait begun at 0.02 is due at 0.07: frame 3 is at
    // 0.06, so it resumes in frame 4 at 0.08. At 0.5 a frame adds 0.01, so a 0.035 s wait begun at
    // 0.01 is due at 0.045 and resumes in frame 5. At 0 game time stands still, while real seconds
    // still pass.
    float timeScale;
    // Log entries joined by single spaces. An empty string means the routine is still waiting
    // after six frames.
    const char* expected;  // the log of frames 1 to 6
  } cases[] = {
      {"next frame", [](CallLog* l, Recorder&) { return WaitOnce(l, NextFrame{}); }, 1,
       "resumed@2"},
      {"zero seconds", [](CallLog* l, Recorder&) { return WaitOnce(l, WaitForSeconds{0}); }, 1,
       "resumed@2"},
      {"game seconds", [](CallLog* l, Recorder&) { return WaitOnce(l, WaitForSeconds{0.05f}); }, 1,
       "resumed@4"},
      {"game seconds, half speed",
       [](CallLog* l, Recorder&) { return WaitOnce(l, WaitForSeconds{0.035f}); }, 0.5f,
       "resumed@5"},
      {"game seconds, frozen",
       [](CallLog* l, Recorder&) { return WaitOnce(l, WaitForSeconds{0.05f}); }, 0, ""},
      {"real seconds, frozen",
       [](CallLog* l, Recorder&) { return WaitOnce(l, WaitForRealSeconds{0.05f}); }, 0,
       "resumed@4"},
      {"end of frame", [](CallLog* l, Recorder&) { return WaitOnce(l, WaitForEndOfFrame{}); }, 1,
       "resumed@1"},
      {"until",
       [](CallLog* l, Recorder&) {
         return WaitOnce(l, WaitUntil{[] { return Time::frameCount() >= 3; }});
       },
       1, "resumed@3"},
      {"while",
       [](CallLog* l, Recorder&) {
         return WaitOnce(l, WaitWhile{[] { return Time::frameCount() < 5; }});
       },
       0, "resumed@5"},
      {"another routine",
       [](CallLog* l, Recorder& r) {
         // The inner routine starts first and the outer one waits on its handle. Two frame waits
         // from frame 1 end in frame 3, and the waiter resumes in that same frame, after the
         // other's coroutine frame is gone.
         return AwaitHandle(l, r.StartRoutine(Frames(l, "other", 2)));
       },
       1, "other.done@3 other.end resumed@3"},
      {"a finished routine", [](CallLog* l, Recorder&) { return AwaitHandle(l, RoutineHandle{}); },
       1, "resumed@1"},
      // A nested routine continues its parent as soon as it finishes, as a plain call would.
      {"nested routine", [](CallLog* l, Recorder&) { return AwaitNested(l, 2); }, 1,
       "nested.done@3 nested.end resumed@3 instant.done@3 instant.end after-instant@3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    CallLog local;
    Recorder::log = nullptr;
    auto* r = w.CreateObject("owner")->AddComponent<Recorder>();
    r->hooks["Update"] = [&](Recorder& self) {
      // Update runs in every frame, so the check limits the start to frame 1.
      if (Time::frameCount() == 1) self.StartRoutine(c.make(&local, self));
    };
    w.time().timeScale = c.timeScale;
    w.RunFrames(6, 0.02);
    std::string joined;
    for (const std::string& s : local) joined += (joined.empty() ? "" : " ") + s;
    EXPECT_EQ(joined, c.expected);
    // The frozen game-time wait must still be registered; the other cases must leave nothing
    // behind.
    EXPECT_EQ(w.routines().count(), c.expected[0] == '\0' ? 1u : 0u);
    r->hooks.clear();
    // local was declared after w and is destroyed before it, so a routine that is still waiting
    // has to end here, while its log exists.
    w.routines().StopAll();
  }
}

// Has no end of its own: its marker fires only when the routine is stopped from outside.
Routine Counting(int* counter, CallLog* log, std::string name) {
  EndMarker end{log, name};
  for (;;) {
    ++*counter;
    co_await NextFrame();
  }
}

TEST_F(RoutineTest, OwnerDestructionAndDeactivationStopRoutinesButDisablingDoesNot) {
  // The routine counts once per frame; the action comes between frames 2 and 3.
  struct Case {
    const char* name;
    std::function<void(World&, Recorder&)> act;
    int finalCount;  // 6: untouched; 4: stopped at the end of frame 3; 3: stopped at once
    bool reactivate;
  } cases[] = {
      {"component disabled", [](World&, Recorder& r) { r.enabled(false); }, 6, false},
      {"object deactivated", [](World&, Recorder& r) { r.gameObject().SetActive(false); }, 3, true},
      {"parent deactivated",
       [](World&, Recorder& r) { r.transform().parent()->gameObject().SetActive(false); }, 3, true},
      {"component destroyed", [](World& w, Recorder& r) { w.Destroy(&r); }, 4, false},
      {"object destroyed at once",
       [](World& w, Recorder& r) { w.DestroyImmediate(&r.gameObject()); }, 3, false},
      {"parent destroyed",
       [](World& w, Recorder& r) { w.Destroy(&r.transform().parent()->gameObject()); }, 4, false},
      {"routines stopped", [](World&, Recorder& r) { r.StopAllRoutines(); }, 3, false},
  };
  Recorder::log = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case that leaves its routine running can add an end marker when its world is destroyed,
    // and that must not leak into the next case.
    log.clear();
    World w;
    GameObject* parent = w.CreateObject("parent");
    GameObject* child = w.CreateObject("child", &parent->transform());
    auto* r = child->AddComponent<Recorder>();
    int count = 0;
    RoutineHandle h = r->StartRoutine(Counting(&count, &log, "count"));
    EXPECT_EQ(count, 1);  // ran to its first wait inside StartRoutine
    ASSERT_TRUE(h);
    w.RunFrames(2, 0.02);
    // One count from StartRoutine plus one for each of the two frames. Three more frames give 6 if
    // the action stops nothing. A deferred Destroy lets frame 3 count once more, giving 4.
    EXPECT_EQ(count, 3);
    c.act(w, *r);
    w.RunFrames(3, 0.02);
    bool running = c.finalCount == 6;
    EXPECT_EQ(count, c.finalCount);
    EXPECT_EQ(static_cast<bool>(h), running);
    EXPECT_EQ(w.routines().IsRunning(h), running);
    EXPECT_EQ(log, running ? CallLog{} : CallLog{"count.end"});
    // Cases that destroy an object must leave the loop body here, since child, and in one case
    // parent, no longer points to a live object.
    if (!c.reactivate) continue;
    // Coming back does not bring the routine back.
    parent->SetActive(true);
    // Both levels are switched on, so the same code undoes a deactivated child and a deactivated
    // parent.
    child->SetActive(true);
    w.RunFrames(2, 0.02);
    EXPECT_EQ(count, 3);
  }
}

// Takes a pointer to the handle because the body starts running inside StartRoutine, before the
// caller has a handle to store. Reading it is valid only after the first wait.
Routine StopsItself(CallLog* log, Recorder* owner, RoutineHandle* self) {
  EndMarker end{log, "self"};
  co_await NextFrame();
  owner->StopRoutine(*self);
  log->push_back("after-stop");  // a routine that stops itself ends at its next wait
  co_await NextFrame();
  log->push_back("never");
}

// After an immediate destroy, owner dangles, so the rest of the body uses only the log and its own
// local. That the local can still be read shows the coroutine frame survives until the next wait.
Routine DestroysOwner(CallLog* log, Recorder* owner, bool immediate) {
  EndMarker end{log, "destroyer"};
  std::string local = "still mine";
  co_await NextFrame();
  if (immediate)
    owner->world().DestroyImmediate(&owner->gameObject());
  else
    owner->world().Destroy(&owner->gameObject());
  log->push_back(local);
  co_await WaitForEndOfFrame();
  log->push_back("end-of-frame");  // reached only when destruction waits for the frame's end
  co_await NextFrame();
  log->push_back("never");
}

// The condition returns true, which would normally resume the body, but the owner's death has
// already ended the routine. The expected log therefore holds the end marker and no "never".
Routine WaitsOnOwnerDeath(CallLog* log, Recorder* owner) {
  EndMarker end{log, "condition"};
  co_await WaitUntil{[owner] {
    owner->world().DestroyImmediate(&owner->gameObject());  // ends this routine mid-check
    return true;
  }};
  log->push_back("never");
}

Routine Throws(CallLog* log) {
  EndMarker end{log, "thrower"};
  // Waiting first makes the exception come out of a resumed routine during a frame, not out of
  // StartRoutine.
  co_await NextFrame();
  throw std::runtime_error("boom");
}

TEST_F(RoutineTest, RoutinesMayStopThemselvesOrDestroyTheirOwner) {
  Recorder::log = nullptr;
  auto* a = world.CreateObject("a")->AddComponent<Recorder>();
  RoutineHandle self;
  self = a->StartRoutine(StopsItself(&log, a, &self));
  world.RunFrames(3, 0.02);
  EXPECT_EQ(Take(), (CallLog{"after-stop", "self.end"}));
  EXPECT_FALSE(self);

  for (bool immediate : {true, false}) {
    SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
    auto* b = world.CreateObject("b")->AddComponent<Recorder>();
    // b is a raw pointer that dangles once the frames have run, so the check on the owner goes
    // through a Ref.
    Ref<Recorder> bRef = b;
    RoutineHandle h = b->StartRoutine(DestroysOwner(&log, b, immediate));
    world.RunFrames(3, 0.02);
    EXPECT_EQ(Take(), immediate ? (CallLog{"still mine", "destroyer.end"})
                                : (CallLog{"still mine", "end-of-frame", "destroyer.end"}));
    EXPECT_FALSE(bRef);
    EXPECT_FALSE(h);
  }

  auto* c = world.CreateObject("c")->AddComponent<Recorder>();
  RoutineHandle cond = c->StartRoutine(WaitsOnOwnerDeath(&log, c));
  world.RunFrames(2, 0.02);
  EXPECT_EQ(Take(), (CallLog{"condition.end"}));
  EXPECT_FALSE(cond);

  LogCapture logs;
  RoutineHandle t = a->StartRoutine(Throws(&log));
  world.RunFrames(2, 0.02);
  // Unwinding destroys the marker, and the exception does not escape RunFrames: it becomes an
  // error in the log and the routine is removed.
  EXPECT_EQ(Take(), (CallLog{"thrower.end"}));
  EXPECT_TRUE(logs.Contains(LogLevel::Error, "routine ended by an exception: boom"));
  EXPECT_FALSE(t);
  EXPECT_EQ(world.routines().count(), 0u);
}

TEST_F(RoutineTest, StoppingAParentStopsTheRoutineItAwaits) {
  Recorder::log = nullptr;
  auto* a = world.CreateObject("a")->AddComponent<Recorder>();
  RoutineHandle parent = a->StartRoutine(AwaitNested(&log, 10));
  // An awaited routine is registered separately from its parent, hence two. Ten frames keep it
  // waiting well past the two that are run, so the stop hits both mid-wait.
  EXPECT_EQ(world.routines().count(), 2u);
  world.RunFrames(2, 0.02);
  a->StopRoutine(parent);
  EXPECT_EQ(Take(), (CallLog{"nested.end"}));
  EXPECT_EQ(world.routines().count(), 0u);
  a->StopRoutine(parent);  // stopping twice is harmless
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
  Recorder::log = nullptr;
  GameObject* go = world.CreateObject("sleeper");
  auto* r = go->AddComponent<Recorder>();
  go->SetActive(false);
  LogCapture logs;
  int count = 0;
  // Calling Counting only builds the coroutine; its body would first run inside StartRoutine. On
  // refusal no statement of it has run, so the counter stays 0 and there is no marker to log an
  // end.
  RoutineHandle h = r->StartRoutine(Counting(&count, &log, "count"));
  EXPECT_FALSE(h);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(logs.Contains(
      LogLevel::Warning,
      "Routine 'Recorder' couldn't be started because the game object 'sleeper' is inactive"));
}

}  // namespace
}  // namespace Tarvio::Engine::testing
