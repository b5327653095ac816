/*
 * Runs animators on controllers read from the fixtures folder and checks the states they reach,
 * the events they fire and the errors they report. The fixture's Make puts an Animator and an
 * EventLog on one object, and the logs it makes write into the fixture's shared event list, so the
 * order of entries across animators can be compared. Time moves in one of two ways: Advance drives
 * a single animator directly, while RunFrames steps the whole world with its game time. Tests that
 * loop over cases clear the shared list before each one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/Animators.h"
#include "platform/camera/Camera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"

namespace Tarvio::Engine {
namespace {

namespace fs = std::filesystem;
const fs::path kRoot = fs::path(TARVIO_TEST_FIXTURES_DIR) / "anim";
constexpr double kFrame = 1.0 / 60.0;

// Writes every event it is handed into a shared list as "<label>:<event>".
class EventLog : public Component, public AnimationEventReceiver {
  TARVIO_COMPONENT(EventLog)
 public:
  // Borrowed from the test and never freed here. While it is null, events are still accepted and
  // passed to the callback but not recorded.
  std::vector<std::string>* out = nullptr;
  std::string label = "log";
  std::vector<std::string> handles;  // empty: handles every event
  std::function<void(std::string_view)> onEvent;

  // Returning false tells the animator that this receiver did not handle the event, and nothing is
  // recorded then. The entry is written before the callback runs, so an event whose handler
  // disables or destroys the object still shows up in the list.
  bool OnAnimationEvent(std::string_view name) override {
    if (!handles.empty() && std::find(handles.begin(), handles.end(), name) == handles.end())
      return false;
    if (out) out->push_back(label + ":" + std::string(name));
    if (onEvent) onEvent(name);
    return true;
  }
};

class AnimatorTest : public ::testing::Test {
 protected:
  // Resources must be registered with its root before a controller is loaded, because paths such
  // as "Animators/Monster" are resolved under it.
  AnimatorTest() { world.AddSystem<Resources>(world, kRoot); }

  // Builds an object with an animator and a log labelled with the object's name, so entries read
  // "Model:HitTarget". The log goes on the animator's own object because events are not delivered
  // to children.
  Animator* Make(const std::string& controller, const char* name = "Model") {
    GameObject* go = world.CreateObject(name);
    auto* a = go->AddComponent<Animator>();
    a->controllerPath(controller);
    auto* log = go->AddComponent<EventLog>();
    log->out = &events;
    log->label = name;
    return a;
  }
  // Advances in slices of at most `slice` seconds.
  static void AdvanceBy(Animator& a, double total, double slice) {
    // Repeated subtraction leaves a rounding residue, and the small threshold keeps that from
    // becoming one more tiny step. A total of 1.505 with slices of 0.7 gives steps of 0.7, 0.7 and
    // about 0.105.
    while (total > 1e-12) {
      double s = std::min(slice, total);
      a.Advance(static_cast<float>(s));
      total -= s;
    }
  }
  /// Runs frames until `done` or `maxFrames`; returns the frames run.
  int RunUntil(const std::function<bool()>& done, int maxFrames = 1000) {
    // The condition is tested before each frame, so the result is 0 when it already holds. A
    // result equal to maxFrames does not tell whether the condition was met on the last frame or
    // never, so callers check the condition itself. The default limit is about 16.7 s of game
    // time.
    int n = 0;
    while (!done() && n < maxFrames) {
      world.RunFrames(1, kFrame);
      ++n;
    }
    return n;
  }

  World world;
  std::vector<std::string> events;
};

// One parameter change or stretch of time, applied in order.
struct Op {
  // Bool reads value as true when it is not zero, and Time reads it as seconds. Trigger and Reset
  // ignore value, and Time ignores param.
  enum Kind { Bool, Trigger, Reset, Time } kind;
  const char* param;
  float value;
};
struct TransitionCase {
  const char* name;
  std::vector<Op> ops;
  const char* state;
  bool inTransition;
  // Bare event names in firing order; the "Model:" label is added just before the comparison.
  std::vector<std::string> events;
};

TEST_F(AnimatorTest, TransitionsFollowParametersExitTimesAndTriggers) {
  // The times are chosen around the clips' marks. The attack lasts 0.9 s with its hit at 0.45 s,
  // so 0.5 s is past the hit and 0.95 s is past the end. Two stretches of 0.5 s with a second
  // trigger between them end 0.1 s into the second attack, before its hit, hence a single
  // HitTarget. BigAttack plays a 1.2 s clip at double speed and ends at 0.6 s, so 0.7 s falls
  // inside its 0.2 s fade to Idle.
  const TransitionCase cases[] = {
      {"starts in the default state", {{Op::Time, "", 0.5f}}, "Idle", false, {}},
      {"bool leads to walk",
       {{Op::Bool, "walk", 1}, {Op::Time, "", 0.25f}},
       "Walk",
       false,
       {"SoundFootstep"}},
      {"bool back fades out of walk, which still steps",
       {{Op::Bool, "walk", 1}, {Op::Time, "", 0.1f}, {Op::Bool, "walk", 0}, {Op::Time, "", 0.05f}},
       "Idle",
       true,
       {}},
      {"fade ends after its duration",
       {{Op::Bool, "walk", 1}, {Op::Time, "", 0.1f}, {Op::Bool, "walk", 0}, {Op::Time, "", 0.15f}},
       "Idle",
       false,
       {"SoundFootstep"}},
      {"trigger plays the attack up to its hit frame",
       {{Op::Trigger, "attack", 0}, {Op::Time, "", 0.5f}},
       "Attack",
       false,
       {"HitTarget"}},
      {"exit time returns to idle",
       {{Op::Trigger, "attack", 0}, {Op::Time, "", 0.95f}},
       "Idle",
       false,
       {"HitTarget"}},
      {"a reset trigger never fires",
       {{Op::Trigger, "attack", 0}, {Op::Reset, "attack", 0}, {Op::Time, "", 0.5f}},
       "Idle",
       false,
       {}},
      {"a trigger set during the attack waits for it to end, then plays it again",
       {{Op::Trigger, "attack", 0},
        {Op::Time, "", 0.5f},
        {Op::Trigger, "attack", 0},
        {Op::Time, "", 0.5f}},
       "Attack",
       false,
       {"HitTarget"}},
      {"state speed and a fade on exit",
       {{Op::Trigger, "BigAttack", 0}, {Op::Time, "", 0.7f}},
       "Idle",
       true,
       {"HitTarget"}},
      {"triggers beat bools: any-state transitions come first",
       {{Op::Bool, "walk", 1}, {Op::Trigger, "attack", 0}, {Op::Time, "", 0.2f}},
       "Attack",
       false,
       {}},
  };
  for (const TransitionCase& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    // Each case gets a new animator, so no parameter, pending trigger or state carries over from
    // the case before.
    Animator* a = Make("Animators/Monster");
    for (const Op& op : c.ops) {
      switch (op.kind) {
        case Op::Bool:
          a->SetBool(op.param, op.value != 0);
          break;
        case Op::Trigger:
          a->SetTrigger(op.param);
          break;
        case Op::Reset:
          a->ResetTrigger(op.param);
          break;
        case Op::Time:
          // Time passes in frame-sized steps here, so the transitions are met over many small
          // advances. The next test covers long ones.
          AdvanceBy(*a, op.value, kFrame);
          break;
      }
    }
    EXPECT_EQ(a->currentStateName(), c.state);
    EXPECT_EQ(a->IsInTransition(), c.inTransition);
    std::vector<std::string> want;
    for (const std::string& e : c.events) want.push_back("Model:" + e);
    EXPECT_EQ(events, want);
    // A trigger must be gone by the end of each case, either used up by the transition it caused
    // or cleared by the reset.
    EXPECT_FALSE(a->IsTriggerSet("attack"));
    EXPECT_FALSE(a->IsTriggerSet("BigAttack"));
    world.DestroyImmediate(&a->gameObject());
  }
}

TEST_F(AnimatorTest, ExitTimeIsTakenMidFrameAndTheRestPlaysInTheNextState) {
  Animator* a = Make("Animators/Monster");
  a->SetTrigger("attack");
  // Stops short of the hit frame at 0.45 s, so no event is due yet.
  a->Advance(0.3f);
  EXPECT_TRUE(events.empty());
  a->Advance(0.9f);  // passes the hit frame (0.45) and the end (0.9) in one long frame
  EXPECT_EQ(events, std::vector<std::string>{"Model:HitTarget"});
  EXPECT_EQ(a->currentStateName(), "Idle");
  EXPECT_NEAR(a->normalizedTime(), 0.3f, 1e-5f);  // 1.2 s played, 0.9 of them in the attack

  // A cross-fade reports both ends while it runs.
  a->SetTrigger("BigAttack");
  a->Advance(0.6f);  // at twice the speed the 1.2 s clip ends now
  EXPECT_EQ(a->currentStateName(), "Idle");
  EXPECT_TRUE(a->IsInTransition());
  EXPECT_EQ(a->previousStateName(), "BigAttack");
  a->Advance(0.05f);
  // The fade lasts 0.2 s, so 0.05 s is a quarter of it.
  EXPECT_NEAR(a->transitionProgress(), 0.25f, 1e-4f);
  // The state being left keeps playing during the fade at its own double speed. The 0.05 s step
  // adds 0.1 s to the 1.2 s already played, so its normalised time goes past 1 to about 1.083.
  EXPECT_NEAR(a->previousNormalizedTime(), (1.2f + 0.1f) / 1.2f, 1e-4f);
  EXPECT_EQ(a->previousClipName(), "Slam");
  EXPECT_FLOAT_EQ(a->previousClipTime(), 1.2f);  // a clip that does not loop holds its end
  EXPECT_EQ(a->currentClipName(), "Idle");
  // Only 0.15 s of the fade is left, so this step completes it, and the previous state's name
  // becomes empty.
  a->Advance(0.2f);
  EXPECT_FALSE(a->IsInTransition());
  EXPECT_EQ(a->previousStateName(), "");
}

TEST_F(AnimatorTest, ExitTimeBelowOneOnALoopAppliesInEveryLoop) {
  // Spin: a 0.5 s loop leaving for Stop at normalised 0.5 of a loop once "leave" holds.
  Animator* a = Make("Animators/Loop");
  // The exit point is at 0.25 s of the 0.5 s loop, so 0.15 s stays ahead of it and the state
  // cannot be left yet.
  a->Advance(0.15f);
  a->SetBool("leave", true);
  a->Advance(0.3f);  // the exit point is 0.1 s in; the other 0.2 s play in Stop
  EXPECT_EQ(a->currentStateName(), "Stop");
  EXPECT_NEAR(a->normalizedTime(), 0.2f, 1e-5f);
  // Mid sits exactly on the exit point: it fires before the state is left.
  EXPECT_EQ(events, (std::vector<std::string>{"Model:Start", "Model:Mid", "Model:Stopped"}));

  Animator* b = Make("Animators/Loop", "B");
  // This passes the first exit point at 0.25 s while the condition is false, so that chance is
  // missed and the loop goes on.
  b->Advance(0.45f);  // normalised 0.9, "leave" false
  b->Advance(0.3f);   // 1.5: the next loop's exit point, still false
  EXPECT_EQ(b->currentStateName(), "Spin");
  b->SetBool("leave", true);
  b->Advance(0.1f);  // in the later part of the loop: taken at once
  EXPECT_EQ(b->currentStateName(), "Stop");
  // The animator already stood on the exit point at 1.5 when the condition became true. No time is
  // spent in Spin before leaving, so the whole 0.1 s plays in Stop.
  EXPECT_NEAR(b->normalizedTime(), 0.1f, 1e-5f);
}

TEST_F(AnimatorTest, LoopEventsFireOnceEachInOrderWhateverTheFrameSize) {
  // Events at 0, 0.25 and 0.5 of a 0.5 s loop: at every wrap the end fires, then the start.
  auto expected = [](int loops, bool endsOnWrap) {
    std::vector<std::string> out;
    for (int k = 0; k < loops; ++k)
      for (const char* e : {"Start", "Mid", "End"}) out.push_back(std::string("Model:") + e);
    // Reaching a wrap also starts the next loop, so its Start is due at once. Three full loops
    // give nine events and this makes ten.
    if (endsOnWrap) out.push_back("Model:Start");
    return out;
  };
  struct Run {
    double total, slice;
  };
  // Both totals cover three loops: 1.5 s ends on the third wrap, and 1.505 s ends 0.005 s into the
  // fourth loop, well before its Mid at 0.25 s. The slices include 0.7 s, longer than one loop,
  // and whole totals that pass several wraps in a single advance, so events must be neither
  // dropped nor repeated however the time is cut.
  const Run runs[] = {
      {1.505, kFrame}, {1.505, 0.2}, {1.505, 0.7}, {1.505, 1.505},  // between events
      {1.5, 0.25},     {1.5, 0.5},   {1.5, 1.5},                    // landing on them exactly
  };
  for (const Run& r : runs) {
    SCOPED_TRACE("total " + std::to_string(r.total) + " slice " + std::to_string(r.slice));
    events.clear();
    Animator* a = Make("Animators/Loop");
    AdvanceBy(*a, r.total, r.slice);
    EXPECT_EQ(events, expected(3, true));
    // Three loops take 1.5 s, which leaves 0.005 s or 0. Landing exactly on a wrap must read as
    // the start of the clip, not as its end at 0.5 s.
    EXPECT_NEAR(a->currentClipTime(), r.total - 1.5, 1e-5);
    world.DestroyImmediate(&a->gameObject());
  }
}

TEST_F(AnimatorTest, FloatChoosesTheClipOfASelectState) {
  struct Case {
    float paternTree;
    const char* clip;
    std::vector<std::string> events;
  };
  // The float is rounded to the nearest clip index and limited to the clips there are: 1.4 gives
  // index 1, 1.6 gives 2, -3 gives 0 and 99 gives 2.
  const Case cases[] = {
      {0, "Slam", {"SpawnSpell", "EndPatern"}},
      {1, "Rain", {"SpawnSpell", "SpawnSpell", "EndPatern"}},
      {1.4f, "Rain", {"SpawnSpell", "SpawnSpell", "EndPatern"}},
      {1.6f, "Sweep", {"SpawnSpell", "EndPatern"}},
      {2, "Sweep", {"SpawnSpell", "EndPatern"}},
      {-3, "Slam", {"SpawnSpell", "EndPatern"}},
      {99, "Sweep", {"SpawnSpell", "EndPatern"}},
  };
  Animator* a = Make("Animators/Boss", "Boss");
  auto* log = a->gameObject().GetComponent<EventLog>();
  bool ended = false;
  // The flag stays set once the end event has come, whatever follows it, until the next case
  // clears it.
  log->onEvent = [&](std::string_view e) { ended |= e == "EndPatern"; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip + std::string(" at ") + std::to_string(c.paternTree));
    // One animator serves all cases. Each case relies on the one before having ended in Idle,
    // which the checks at the end of the loop confirm.
    events.clear();
    ended = false;
    // As the boss does it: the trigger first, then the float, in the same frame.
    a->SetTrigger("PlayPatern");
    a->SetFloat("PaternTree", c.paternTree);
    // Trigger and float are both set before this frame, so the state is entered with the new float
    // and picks its clip from it, not from the previous case's value.
    world.RunFrames(1, kFrame);
    EXPECT_EQ(a->currentStateName(), "Patern");
    EXPECT_EQ(a->currentClipName(), c.clip);
    // Stops after the frame in which the end event fires, so the following check sees the state at
    // the end of that same frame.
    RunUntil([&] { return ended; });
    // The end event sits at the very end of the clip, where the exit time takes it back.
    EXPECT_EQ(a->currentStateName(), "Idle");
    std::vector<std::string> want;
    for (const std::string& e : c.events) want.push_back("Boss:" + e);
    EXPECT_EQ(events, want);
    // About 2.17 s of further frames. A trigger that had not been used up would start the pattern
    // again in this time and add events to the list.
    world.RunFrames(130, kFrame);  // idle, and no second pattern without a new trigger
    EXPECT_EQ(a->currentStateName(), "Idle");
    EXPECT_EQ(events, want);
  }
}

TEST_F(AnimatorTest, EventsReachEveryEnabledReceiverOnTheAnimatorsObject) {
  Animator* a = Make("Animators/Monster", "Goblin");
  GameObject& go = a->gameObject();
  // Listens for HitTarget only and answers false to other names, so it must not appear beside
  // SoundFootstep.
  auto* hitOnly = go.AddComponent<EventLog>();
  hitOnly->out = &events;
  hitOnly->label = "hitOnly";
  hitOnly->handles = {"HitTarget"};
  auto* disabled = go.AddComponent<EventLog>();
  // The disabled receiver and the one on the child object get the list as well, so a wrong
  // delivery would show up as an extra entry.
  disabled->out = &events;
  disabled->label = "disabled";
  disabled->enabled(false);
  auto* child = world.CreateObject("Child", &go.transform())->AddComponent<EventLog>();
  child->out = &events;
  child->label = "child";

  a->SetTrigger("attack");
  world.RunFrames(60, kFrame);  // the 0.9 s attack and back to idle
  a->SetBool("walk", true);
  world.RunFrames(15, kFrame);  // into the walk, past its first footstep
  // Receivers on one object are served in the order they were added, so Goblin's log from Make
  // comes before hitOnly.
  EXPECT_EQ(events, (std::vector<std::string>{"Goblin:HitTarget", "hitOnly:HitTarget",
                                              "Goblin:SoundFootstep"}));

  // No receiver: one warning per event name, not one per footstep.
  events.clear();
  // GetComponent finds the log that Make added first. hitOnly stays enabled but refuses
  // SoundFootstep, so this also shows that a receiver answering false does not count as having
  // received the event.
  go.GetComponent<EventLog>()->enabled(false);
  LogCapture logs;
  world.RunFrames(120, kFrame);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(logs.Count("Animator on 'Goblin': animation event 'SoundFootstep' has no receiver"), 1);
}

TEST_F(AnimatorTest, HandlersMayStopOrDestroyTheAnimatorMidStep) {
  // Two events due in one long frame; the first handler disables the animator.
  Animator* a = Make("Animators/Loop");
  auto* log = a->gameObject().GetComponent<EventLog>();
  log->onEvent = [&](std::string_view e) {
    // Mid is due at 0.25 s. The 0.6 s step would also reach End and the next Start at 0.5 s, but
    // once the animator is disabled neither may fire.
    if (e == "Mid") a->enabled(false);
  };
  a->Advance(0.6f);
  EXPECT_EQ(events, (std::vector<std::string>{"Model:Start", "Model:Mid"}));

  // Destroyed at once from inside a handler: nothing after it runs, nothing dangles.
  events.clear();
  Animator* b = Make("Animators/Loop", "B");
  b->gameObject().GetComponent<EventLog>()->onEvent = [&](std::string_view e) {
    // The object is destroyed while the world is still stepping its animators, and the pointer b
    // must not be used afterwards. The first animator was disabled above, so it adds nothing to
    // the list during these frames.
    if (e == "Mid") world.DestroyImmediate(&b->gameObject());
  };
  // 30 frames are 0.5 s, which takes B past its Mid at 0.25 s.
  world.RunFrames(30, kFrame);
  EXPECT_EQ(events, (std::vector<std::string>{"B:Start", "B:Mid"}));
}

TEST_F(AnimatorTest, AnimatorsTurnedOffMidStepStepOnlyIfBackBeforeTheirTurn) {
  // The three animators step in the order they are made, so A's handler runs before B and C have
  // had their turn in that frame.
  Animator* a = Make("Animators/Loop", "A");
  Animator* b = Make("Animators/Loop", "B");
  Animator* c = Make("Animators/Loop", "C");
  bool done = false;
  a->gameObject().GetComponent<EventLog>()->onEvent = [&](std::string_view e) {
    // Mid fires in every loop, but the switching must happen only once.
    if (e != "Mid" || done) return;
    done = true;
    b->enabled(false);  // off and on again before its turn: it steps, once, in its place
    b->enabled(true);
    c->gameObject().SetActive(false);  // off before its turn: it does not
  };
  RunUntil([&] { return done; });
  ASSERT_TRUE(done);
  // Exact equality works because both animators have added up the same steps. B would lag by a
  // frame if it had lost its turn and lead by one if it had been stepped twice.
  EXPECT_EQ(b->normalizedTime(), a->normalizedTime());
  // C missed the frame in which it was switched off, so it is one step behind.
  EXPECT_LT(c->normalizedTime(), a->normalizedTime());
  // Comparing only from A's Mid onwards leaves out the Start events of all three. C's missing Mid
  // shows that it was not stepped.
  auto mid = std::find(events.begin(), events.end(), "A:Mid");
  EXPECT_EQ(std::vector<std::string>(mid, events.end()),
            (std::vector<std::string>{"A:Mid", "B:Mid"}));

  world.RunFrames(1, kFrame);  // and from now on B steps once a frame, from the back
  // Being switched off and on must leave B in the stepping order once. A second entry would put it
  // a frame ahead of A here.
  EXPECT_EQ(b->normalizedTime(), a->normalizedTime());
}

TEST_F(AnimatorTest, RunsOnGameTimeAndPausesWhenDisabled) {
  Animator* a = Make("Animators/Loop");
  world.RunFrames(6, kFrame);
  float n = a->normalizedTime();
  // Six frames are 0.1 s, a fifth of the 0.5 s loop.
  EXPECT_NEAR(n, 0.2f, 1e-4f);

  // With a time scale of 0, frames still run but no game time passes, so the animator must stay
  // exactly where it was.
  world.time().timeScale = 0;
  world.RunFrames(60, kFrame);
  EXPECT_EQ(a->normalizedTime(), n);
  world.time().timeScale = 1;

  a->enabled(false);
  world.RunFrames(60, kFrame);
  EXPECT_EQ(a->normalizedTime(), n);
  a->enabled(true);  // resumes where it was
  a->speed(0.5f);
  world.RunFrames(6, kFrame);
  // At half speed six frames play 0.05 s, a tenth of the loop, on top of the 0.2 reached before.
  // The second spent disabled is not caught up.
  EXPECT_NEAR(a->normalizedTime(), 0.3f, 1e-4f);

  // The second argument is a normalised start time, so Stop begins halfway through.
  EXPECT_TRUE(a->Play("Stop", 0.5f));
  EXPECT_EQ(a->currentStateName(), "Stop");
  EXPECT_NEAR(a->normalizedTime(), 0.5f, 1e-6f);
  // Asking for a state the controller does not have is reported through the return value.
  EXPECT_FALSE(a->Play("Nowhere"));
  // Rebinding goes back to the default state, whatever was playing.
  a->Rebind();
  EXPECT_EQ(a->currentStateName(), "Spin");
}

TEST_F(AnimatorTest, UnknownParametersWarnOnceAndChangeNothing) {
  Animator* a = Make("Animators/Monster", "Goblin");
  LogCapture logs;
  // Repeated so that the counts below prove one warning for each parameter, not one for each call.
  for (int i = 0; i < 3; ++i) {
    a->SetBool("run", true);
    a->SetFloat("walk", 2);  // walk is a bool
  }
  EXPECT_FALSE(a->GetBool("run"));
  // Setting a bool through SetFloat is refused, not converted, so the value 2 does not turn walk
  // on.
  EXPECT_FALSE(a->GetBool("walk"));
  EXPECT_EQ(logs.Count("Animator on 'Goblin': parameter 'run' does not exist"), 1);
  EXPECT_EQ(logs.Count("Animator on 'Goblin': parameter 'walk' is not a float parameter"), 1);
  a->SetBool("walk", true);
  EXPECT_TRUE(a->GetBool("walk"));
  EXPECT_TRUE(a->HasParameter("BigAttack"));
  EXPECT_FALSE(a->HasParameter("run"));
}

TEST_F(AnimatorTest, ControllersLoadOnceAndCopiesKeepTheirPath) {
  GameObject* tmpl = world.CreateTemplate("Enemy");
  auto* ta = tmpl->AddComponent<Animator>();
  ta->controllerPath("Animators/Monster");
  ta->speed(1.5f);
  GameObject* e1 = world.Instantiate(*tmpl);
  GameObject* e2 = world.Instantiate(*tmpl);
  Animator* a1 = e1->GetComponent<Animator>();
  Animator* a2 = e2->GetComponent<Animator>();
  EXPECT_EQ(a1->controllerPath(), "Animators/Monster");
  EXPECT_FLOAT_EQ(a2->speed(), 1.5f);
  ASSERT_NE(a1->controller(), nullptr);
  // Comparing pointers shows that both copies share one loaded controller. That is only sound
  // because parameters and state live in each animator.
  EXPECT_EQ(a1->controller(), a2->controller());
  // Each copy has its own parameters and state.
  a1->SetBool("walk", true);
  world.RunFrames(1, kFrame);
  EXPECT_EQ(a1->currentStateName(), "Walk");
  EXPECT_EQ(a2->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, ContentTemplatesNameAnimatorsAndVirtualCameras) {
  // The template comes from a content file, so this test covers reading component fields as well
  // as copying them to the new object.
  GameObject* tmpl = Resources::Of(world).LoadTemplate("Rigs/Goblin");
  ASSERT_NE(tmpl, nullptr) << Resources::Of(world).lastError();
  GameObject* goblin = world.Instantiate(*tmpl, {3, 0, 4}, Quat::Identity());
  auto* a = goblin->GetComponent<Animator>();
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(a->speed(), 1.25f);
  a->SetBool("walk", true);
  world.RunFrames(1, kFrame);
  EXPECT_EQ(a->currentStateName(), "Walk");

  auto* v = goblin->GetComponentInChildren<VirtualCamera>();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->priority(), 5);
  EXPECT_EQ(v->follow(), &goblin->transform());  // "" is the copy's own root
  EXPECT_EQ(v->noiseSeed(), 11);
  EXPECT_FLOAT_EQ(v->fieldOfView(), 45);
}

TEST_F(AnimatorTest, BadControllersAreReportedByFileAndFieldAndLeaveAnInertAnimator) {
  struct Case {
    const char* path;
    std::vector<std::string> lines;  // every error line, exactly
  };
  // The expected lines are the complete list for each file. Broken has three separate mistakes,
  // and reading must go on after the first one to report them all.
  const Case cases[] = {
      {"Animators/Missing", {"Animators/Missing.json: animator controller not found"}},
      {"Animators/Bad/Broken",
       {"Animators/Bad/Broken.json: states[0].clip.length: must be greater than 0.0, got 0",
        "Animators/Bad/Broken.json: states[0].transitions[0].to: no state named 'Run'",
        "Animators/Bad/Broken.json: states[0].transitions[0].conditions[0]: 'walk' is not a "
        "trigger parameter"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    LogCapture logs;
    Animator* a = Make(c.path);
    // Setting a parameter and running frames on an animator without a controller must do nothing,
    // and the state name stays empty.
    a->SetBool("walk", true);
    world.RunFrames(3, kFrame);
    EXPECT_EQ(a->controller(), nullptr);
    EXPECT_EQ(a->currentStateName(), "");
    // The list holds the errors of the latest load only, since the second case does not expect the
    // first case's line in it.
    EXPECT_EQ(Animators::Of(world).errors(), c.lines);
    for (const std::string& line : c.lines) EXPECT_EQ(logs.Count(line), 1) << line;
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "Animator on 'Model': no usable controller at '" +
                                                   std::string(c.path) + "'"));
    // A second animator on the same file does not report the file again.
    EXPECT_EQ(Make(c.path, "Second")->controller(), nullptr);
    for (const std::string& line : c.lines) EXPECT_EQ(logs.Count(line), 1) << line;
  }
  // Malformed JSON is reported by the resource loader, naming the file.
  LogCapture logs;
  EXPECT_EQ(Animators::Of(world).Load("Animators/Bad/Truncated"), nullptr);
  // Asserted and not merely expected, because the next check reads the first element.
  ASSERT_FALSE(Animators::Of(world).errors().empty());
  // Searching backwards from position 0 can only match at the start, so this tests that the
  // message begins with the file name.
  EXPECT_EQ(Animators::Of(world).errors()[0].rfind("Animators/Bad/Truncated.json", 0), 0u)
      << Animators::Of(world).errors()[0];
}

TEST_F(AnimatorTest, ControllerDataErrorsNameTheField) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Every entry is well-formed JSON, so the refusal comes from the controller's own checks.
  // Messages name the field by its path with indices counted from zero: parameters[1].name is the
  // second parameter's name.
  const Case cases[] = {
      {R"([])", "(root): expected an object, got array []"},
      {R"({"states": []})", "states: a controller needs at least one state"},
      {R"({})", "states: missing"},
      {R"({"states": [{"name": "A", "clip": {"length": 1}}], "extra": 1})", "extra: unknown field"},
      {R"({"parameters": [{"name": "p", "type": "int"}], "states": [{"name": "A", "clip": {"length": 1}}]})",
       "parameters[0].type: expected \"bool\", \"trigger\" or \"float\", got \"int\""},
      {R"({"parameters": [{"name": "p", "type": "bool"}, {"name": "p", "type": "float"}],
           "states": [{"name": "A", "clip": {"length": 1}}]})",
       "parameters[1].name: a parameter named 'p' is already declared"},
      {R"({"states": [{"name": "A", "clip": {"length": 1}}, {"name": "A", "clip": {"length": 1}}]})",
       "states[1].name: a state named 'A' is already declared"},
      {R"({"states": [{"name": "A"}]})",
       "states[0]: a state needs exactly one of \"clip\" and \"select\""},
      {R"({"states": [{"name": "A", "clip": {"length": 1, "events": [{"time": 1.5, "name": "E"}]}}]})",
       "states[0].clip.events[0].time: beyond the clip's length of 1.0 s, got 1.5"},
      {R"({"states": [{"name": "A", "clip": {"length": "1"}}]})",
       "states[0].clip.length: expected a number, got string \"1\""},
      {R"({"states": [{"name": "A", "speed": -1, "clip": {"length": 1}}]})",
       "states[0].speed: must be at least 0.0, got -1"},
      {R"({"states": [{"name": "A", "clip": {"length": 1}, "transitions": [{"to": "A"}]}]})",
       "states[0].transitions[0]: a transition needs conditions, an exitTime or both"},
      {R"({"states": [{"name": "A", "clip": {"length": 1}}], "anyState": [{"to": "A", "exitTime": 1, "conditions": []}]})",
       "anyState[0].exitTime: unknown field"},
      {R"({"parameters": [{"name": "f", "type": "float"}],
           "states": [{"name": "A", "clip": {"length": 1}, "transitions": [{"to": "A", "conditions": [{"float": "f"}]}]}]})",
       "states[0].transitions[0].conditions[0]: a float condition needs exactly one of \"greater\" "
       "and \"less\""},
      {R"({"parameters": [{"name": "b", "type": "bool"}],
           "states": [{"name": "A", "select": {"parameter": "b", "clips": [{"length": 1}]}}]})",
       "states[0].select.parameter: 'b' is not a float parameter"},
      {R"({"parameters": [{"name": "f", "type": "float"}],
           "states": [{"name": "A", "select": {"parameter": "f", "clips": []}}]})",
       "states[0].select.clips: a select state needs at least one clip"},
      {R"({"states": [{"name": "A", "clip": {"length": 1}}], "defaultState": "B"})",
       "defaultState: no state named 'B'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::vector<std::string> errors;
    EXPECT_EQ(AnimatorController::FromJson(Json::parse(c.json), "Animators/X.json", errors),
              nullptr);
    // The message only has to be among the errors, so a case still passes if its mistake causes
    // further ones.
    EXPECT_NE(std::find(errors.begin(), errors.end(), std::string("Animators/X.json: ") + c.error),
              errors.end())
        << ::testing::PrintToString(errors);
  }
}

}  // namespace
}  // namespace Tarvio::Engine
