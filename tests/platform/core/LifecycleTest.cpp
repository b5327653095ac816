// Lifecycle callbacks and the order of one frame, read from one shared call log.

#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "tests/platform/core/CoreTestSupport.h"

namespace Tarvio::Engine::testing {
namespace {

// Runs a World frame by frame and compares the exact order of the callbacks that components and a
// system write into one shared log. Take() hands back the log and empties it, so a check covers
// only what happened since the previous Take(); dropping one moves its entries into the next
// comparison. Events() is used where creation, enabling, start and teardown matter, and its result
// has no per-frame updates in it. Recorder covers components with the full set of hooks, while the
// Noter types cover those that override only a few.
class LifecycleTest : public CoreTest {};

// Writes the frame-loop hooks of a system into the shared log.
class PhaseSystem final : public WorldSystem {
 public:
  // The log is kept by reference, so it has to outlive the world that runs this system.
  explicit PhaseSystem(CallLog& log) : log_(log) {}
  void OnFrameBegin(World&) override { log_.push_back("sys.FrameBegin"); }
  void OnFixedStep(World&, float) override { log_.push_back("sys.FixedStep"); }
  void OnAnimate(World&) override { log_.push_back("sys.Animate"); }
  void OnRender(World&) override { log_.push_back("sys.Render"); }
  void OnFrameEnd(World&) override { log_.push_back("sys.FrameEnd"); }

 private:
  CallLog& log_;
};

// The unnamed second parameter only selects the overload. The log comes in as a pointer because
// the coroutine keeps copies of its parameters across the wait, and a copied pointer still reaches
// the shared log.
Routine LogAfter(CallLog* log, NextFrame) {
  co_await NextFrame();
  log->push_back("routine.NextFrame");
}
Routine LogAfter(CallLog* log, WaitForEndOfFrame) {
  co_await WaitForEndOfFrame();
  log->push_back("routine.EndOfFrame");
}

// The victim is destroyed from a's Update, yet it still gets its own Update and LateUpdate in that
// frame: Destroy takes effect after sys.FrameEnd, where v.Disable and v.Destroy appear.
TEST_F(LifecycleTest, OneFrameRunsEveryPhaseInOrder) {
  world.AddSystem<PhaseSystem>(log);
  Recorder* a = AddRecorder(world.CreateObject("a"), "a");
  GameObject* victim = world.CreateObject("v");
  AddRecorder(victim, "v");
  a->StartRoutine(LogAfter(&log, NextFrame{}));
  a->StartRoutine(LogAfter(&log, WaitForEndOfFrame{}));
  // The hook stays installed and runs again in the second frame, when the victim is gone.
  // Capturing a Ref instead of the raw pointer keeps that second call from using a dead object.
  a->hooks["Update"] = [&, target = Ref<GameObject>(victim)](Recorder&) {
    world.Destroy(target.Get());
  };
  EXPECT_EQ(Take(), (CallLog{"a.Create", "a.Enable", "v.Create", "v.Enable"}));  // before returning

  world.Step(0.02);  // exactly one fixed step
  EXPECT_EQ(Take(),
            (CallLog{"sys.FrameBegin", "a.Start", "v.Start", "a.FixedUpdate", "v.FixedUpdate",
                     "sys.FixedStep", "a.Update", "v.Update", "routine.NextFrame", "sys.Animate",
                     "a.LateUpdate", "v.LateUpdate", "sys.Render", "routine.EndOfFrame",
                     "sys.FrameEnd", "v.Disable", "v.Destroy"}));
  // The second frame shows what happens only once: no Start for a, no routine entries as both have
  // finished, and nothing from v.
  world.Step(0.02);
  EXPECT_EQ(Take(), (CallLog{"sys.FrameBegin", "a.FixedUpdate", "sys.FixedStep", "a.Update",
                             "sys.Animate", "a.LateUpdate", "sys.Render", "sys.FrameEnd"}));
}

// The parent is deactivated before any component is added, so adding them triggers no callback.
// Creation is delayed until the object first becomes active in the hierarchy, not merely until the
// next frame.
TEST_F(LifecycleTest, CreationWaitsForTheFirstActivation) {
  GameObject* parent = world.CreateObject("parent");
  GameObject* child = world.CreateObject("child", &parent->transform());
  parent->SetActive(false);
  Recorder* p = AddRecorder(parent, "p");
  Recorder* off = AddRecorder(child, "off");
  // A component's own enabled flag does not hold back its creation: on activation this one gets
  // Create but no Enable, and Enable follows only when the flag is set further down.
  off->enabled(false);
  AddRecorder(child, "c");
  world.RunFrames(2, 0.02);
  EXPECT_TRUE(log.empty());

  parent->SetActive(true);  // parent's components first, then the children depth-first
  EXPECT_EQ(Take(), (CallLog{"p.Create", "p.Enable", "off.Create", "c.Create", "c.Enable"}));
  world.Step(0.02);
  EXPECT_EQ(Events(), (CallLog{"p.Start", "c.Start"}));
  Take();

  parent->SetActive(false);
  p->enabled(false);  // already inactive: no second OnDisable
  EXPECT_EQ(Take(), (CallLog{"p.Disable", "c.Disable"}));
  // Reactivation repeats neither Create nor Start. Only c is enabled here, because p's own flag
  // was cleared while its object was inactive.
  parent->SetActive(true);
  EXPECT_EQ(Take(), (CallLog{"c.Enable"}));
  p->enabled(true);
  off->enabled(true);
  EXPECT_EQ(Take(), (CallLog{"p.Enable", "off.Enable"}));
  world.Step(0.02);  // only the one that never started starts
  EXPECT_EQ(Events(), (CallLog{"off.Start"}));
}

// Enable runs as soon as the component is added, but Start waits for the next frame and is skipped
// while the component is disabled. Three frames pass without it, then it comes right before the
// first FixedUpdate.
TEST_F(LifecycleTest, DisabledBeforeStartStartsOnlyOnceEnabledAgain) {
  Recorder* r = AddRecorder(world.CreateObject("go"), "r");
  r->enabled(false);
  world.RunFrames(3, 0.02);
  EXPECT_EQ(Take(), (CallLog{"r.Create", "r.Enable", "r.Disable"}));
  r->enabled(true);
  world.Step(0.02);
  EXPECT_EQ(Take(), (CallLog{"r.Enable", "r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
  r->enabled(false);
  r->enabled(true);
  world.Step(0.02);
  EXPECT_EQ(Events(), (CallLog{"r.Disable", "r.Enable"}));  // no second start
}

TEST_F(LifecycleTest, ComponentsAddedDuringAFrameStartInTheNext) {
  GameObject* go = world.CreateObject("go");
  Recorder* a = AddRecorder(go, "a");
  a->hooks["Update"] = [&](Recorder& self) {
    // Removing the hook makes it fire once; otherwise the second frame would spawn another pair
    // and break the expected log.
    self.hooks.erase("Update");
    AddRecorder(world.CreateObject("spawned"), "s");
    AddRecorder(go, "late");
  };
  world.Step(0.02);
  // Both new components are created and enabled inside a's Update, but they get neither Update nor
  // LateUpdate in this frame, since they have not started.
  EXPECT_EQ(Take(),
            (CallLog{"a.Create", "a.Enable", "a.Start", "a.FixedUpdate", "a.Update", "s.Create",
                     "s.Enable", "late.Create", "late.Enable", "a.LateUpdate"}));
  world.Step(0.02);
  // The order follows when components went live, not which object they sit on: s comes before late
  // although late belongs to the older object.
  EXPECT_EQ(Take(), (CallLog{"s.Start", "late.Start", "a.FixedUpdate", "s.FixedUpdate",
                             "late.FixedUpdate", "a.Update", "s.Update", "late.Update",
                             "a.LateUpdate", "s.LateUpdate", "late.LateUpdate"}));
}

// Components that override only some per-frame hooks; each writes "label.Hook" into the shared
// log like a Recorder.
class Noter : public Component {
 public:
  std::string label;
  void Note(const char* what) {
    // Recorder::log may be null, in which case the note is dropped.
    if (Recorder::log) Recorder::log->push_back(label + "." + what);
  }
  // The flag is ignored, so a resume would be noted as "Pause" too. The test using these types
  // sends only true.
  void OnApplicationPause(bool) override { Note("Pause"); }
};
class LateOnly final : public Noter {
  TARVIO_COMPONENT(LateOnly)
 public:
  void OnLateUpdate() override { Note("LateUpdate"); }
};
// The hook lives in a base without the macro; the concrete type must still get the phase.
class UpdaterBase : public Noter {
 public:
  void OnUpdate() override { Note("Update"); }
};
class Updater final : public UpdaterBase {
  TARVIO_COMPONENT(Updater)
};
class Quiet final : public Noter {
  TARVIO_COMPONENT(Quiet)
};

// The label is set before the component is handed over, so a callback that runs during
// AddComponent would already find it. Ownership moves to the object; the returned pointer is for
// access only.
template <class T>
T* AddNoter(GameObject* go, const std::string& label) {
  auto c = std::make_unique<T>();
  c->label = label;
  return static_cast<T*>(go->AddComponent(std::move(c)));
}

TEST_F(LifecycleTest, EachPhaseCallsOnlyTheTypesThatOverrideItInStartOrder) {
  GameObject* go = world.CreateObject("go");
  Recorder* a = AddRecorder(go, "a");
  LateOnly* late = AddNoter<LateOnly>(go, "late");
  Updater* up = AddNoter<Updater>(go, "up");
  AddNoter<Quiet>(go, "quiet");
  AddRecorder(go, "b");
  world.Step(0.02);
  EXPECT_EQ(Events(),
            (CallLog{"a.Create", "a.Enable", "b.Create", "b.Enable", "a.Start", "b.Start"}));
  Take();
  world.Step(0.02);
  // With a, late, up, quiet and b added in that order, up falls between a and b in the update walk
  // and late between them in the late walk. Quiet appears in neither.
  EXPECT_EQ(Take(), (CallLog{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "up.Update", "b.Update",
                             "a.LateUpdate", "late.LateUpdate", "b.LateUpdate"}));

  // Mid-phase: one later in the update walk is disabled before its turn; one re-enabled goes to
  // the back of its own phase and is still seen by this frame's walk of it.
  late->enabled(false);
  a->hooks["Update"] = [&](Recorder& self) {
    self.hooks.erase("Update");
    up->enabled(false);
    late->enabled(true);
  };
  world.Step(0.02);
  EXPECT_EQ(Take(), (CallLog{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update",
                             "a.LateUpdate", "b.LateUpdate", "late.LateUpdate"}));
  // Re-enabling puts up behind b, so it does not get back its old place between a and b.
  up->enabled(true);
  world.Step(0.02);
  EXPECT_EQ(Take(), (CallLog{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "up.Update",
                             "a.LateUpdate", "b.LateUpdate", "late.LateUpdate"}));

  // Pause reaches every live component, hooks or not, in the order they went live.
  world.SendApplicationPause(true);
  // late and up come last because both were re-enabled after the others went live, late one frame
  // before up. quiet has no per-frame hook but still gets the pause.
  EXPECT_EQ(Take(), (CallLog{"a.Pause", "quiet.Pause", "b.Pause", "late.Pause", "up.Pause"}));
}

TEST_F(LifecycleTest, PhaseListsStayRightAcrossCompaction) {
  // Enough removals to squeeze the lists, then a removal of one that moved in the squeeze: it
  // must leave the walk, and the rest keep their order.
  std::vector<LateOnly*> lates;
  std::vector<Updater*> ups;
  for (int i = 0; i < 8; ++i) {
    GameObject* go = world.CreateObject("o" + std::to_string(i));
    lates.push_back(AddNoter<LateOnly>(go, "l" + std::to_string(i)));
    ups.push_back(AddNoter<Updater>(go, "u" + std::to_string(i)));
  }
  world.Step(0.02);
  Take();
  // Objects 2, 4, 5, 6 and 7 stay in both lists. In a squeezed list u5 is third instead of sixth,
  // so a removal that relied on its old position would hit the wrong entry.
  for (int i : {0, 1, 3}) {
    lates[i]->enabled(false);
    ups[i]->enabled(false);
  }
  world.Step(0.02);
  Take();
  // The two lists now lose different entries, l6 from one and u5 from the other, while destroying
  // object 7 removes one from both. That leaves updates 2, 4, 6 and late updates 2, 4, 5, with l0
  // re-added at the back.
  lates[6]->enabled(false);
  ups[5]->enabled(false);
  world.DestroyImmediate(&lates[7]->gameObject());
  lates[0]->enabled(true);
  world.Step(0.02);
  EXPECT_EQ(Take(), (CallLog{"u2.Update", "u4.Update", "u6.Update", "l2.LateUpdate",
                             "l4.LateUpdate", "l5.LateUpdate", "l0.LateUpdate"}));
}

TEST_F(LifecycleTest, TemplatesGetNoCallbacksButKeepTheirFields) {
  GameObject* tpl = world.CreateTemplate("tpl");
  // A child made under a template becomes a template itself, so the recorder on it stays silent as
  // well.
  GameObject* part = world.CreateObject("part", &tpl->transform());
  Recorder* r = AddRecorder(part, "t");
  r->counter = 41;
  r->enabled(false);
  r->enabled(true);
  tpl->SetActive(false);
  tpl->SetActive(true);
  world.RunFrames(3, 0.02);
  world.SendApplicationPause(true);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(r->counter, 41);
  EXPECT_FALSE(r->isActiveAndEnabled());
  EXPECT_TRUE(part->isTemplate());
  // Destruction is silent too: a component that never got Create gets no Disable or Destroy.
  world.DestroyImmediate(tpl);
  EXPECT_TRUE(log.empty());
}

TEST_F(LifecycleTest, ApplicationEventsReachEveryLiveComponent) {
  AddRecorder(world.CreateObject("started"), "started");
  world.Step(0.02);
  AddRecorder(world.CreateObject("fresh"), "fresh");  // enabled, not yet started
  AddRecorder(world.CreateObject("off"), "off")->enabled(false);
  GameObject* hidden = world.CreateObject("hidden");
  AddRecorder(hidden, "hidden");
  hidden->SetActive(false);
  AddRecorder(world.CreateTemplate("tpl"), "tpl");
  Take();

  world.SendApplicationPause(true);
  world.SendApplicationPause(false);
  world.SendApplicationQuit();
  EXPECT_EQ(Take(), (CallLog{"started.Pause", "fresh.Pause", "started.Resume", "fresh.Resume",
                             "started.Quit", "fresh.Quit"}));

  // A handler that destroys its own object does not make the next one miss the call.
  GameObject* quitter = world.CreateObject("quitter");
  // The handler uses only the recorder passed in and touches nothing of it after destroying the
  // object.
  AddRecorder(quitter, "quitter")->hooks["Pause"] = [](Recorder& r) {
    r.world().DestroyImmediate(&r.gameObject());
  };
  AddRecorder(world.CreateObject("next"), "next");
  // The expected log shows this finds the recorder labelled "started". So one destroying handler
  // sits at the front of the walk and one in the middle, and the component after each, fresh and
  // next, must still be reached.
  world.FindObjectOfType<Recorder>()->hooks["Pause"] = [](Recorder& r) {
    r.world().DestroyImmediate(&r.gameObject());
  };
  Take();
  world.SendApplicationPause(true);
  EXPECT_EQ(Take(), (CallLog{"started.Pause", "started.Disable", "started.Destroy", "fresh.Pause",
                             "quitter.Pause", "quitter.Disable", "quitter.Destroy", "next.Pause"}));
}

// The inner scope destroys the world while the fixture's log lives on, so the teardown calls can
// be read afterwards. All Disable calls come before the first Destroy. The template and the
// sleeping object were never created in the lifecycle sense and stay silent.
TEST_F(LifecycleTest, WorldTeardownDisablesAndDestroysEverything) {
  {
    World local;
    GameObject* root = local.CreateObject("root");
    AddRecorder(root, "root");
    AddRecorder(local.CreateObject("child", &root->transform()), "child");
    AddRecorder(local.CreateTemplate("tpl"), "tpl");
    GameObject* sleeping = local.CreateObject("sleeping");
    sleeping->SetActive(false);
    AddRecorder(sleeping, "sleeping");
    local.Step(0.02);
    // Drops the startup entries, so the check after the scope sees only what the world's
    // destructor caused.
    Take();
  }
  EXPECT_EQ(Events(), (CallLog{"root.Disable", "child.Disable", "root.Destroy", "child.Destroy"}));
}

}  // namespace
}  // namespace Tarvio::Engine::testing
