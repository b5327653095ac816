// Scene queries, the current-world pointer, systems, static resets and the log.

#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/StaticReset.h"
#include "platform/core/Time.h"
#include "tests/platform/core/CoreTestSupport.h"

namespace Tarvio::Engine::testing {
namespace {

class Marker final : public Component {
  TARVIO_COMPONENT(Marker)
 public:
  // Tells markers apart, so results can be compared as lists of numbers.
  int id = 0;
};

class WorldTest : public CoreTest {
 protected:
  // root                 (Marker 1)
  //   a       inactive   (Marker 2)
  //     a1               (Marker 3, Recorder)
  //   b                  (Marker 4 disabled, Marker 5)
  //     deep
  //       needle
  // second               (Recorder)
  // + a template "tpl" with a Marker and a child "needle"
  void Build() {
    // Creation order is also sibling order here, and the expected query results depend on it.
    root = world.CreateObject("root");
    a = world.CreateObject("a", &root->transform());
    a1 = world.CreateObject("a1", &a->transform());
    b = world.CreateObject("b", &root->transform());
    deep = world.CreateObject("deep", &b->transform());
    needle = world.CreateObject("needle", &deep->transform());
    second = world.CreateObject("second");
    tpl = world.CreateTemplate("tpl");
    world.CreateObject("needle", &tpl->transform());
    int id = 0;
    // b appears twice and so gets two markers, 4 and 5; the first of them is disabled next.
    for (GameObject* go : {root, a, a1, b, b}) go->AddComponent<Marker>()->id = ++id;
    b->GetComponents<Marker>()[0]->enabled(false);
    AddRecorder(a1, "a1");
    AddRecorder(second, "second");
    tpl->AddComponent<Marker>()->id = 99;
    a->SetActive(false);
    needle->tag("Player");
  }
  // Keeps the order of the query, so comparing the result checks the order as well as the
  // contents.
  static std::vector<int> Ids(const std::vector<Marker*>& ms) {
    std::vector<int> out;
    for (Marker* m : ms) out.push_back(m->id);
    return out;
  }
  // Unset until Build() runs, so a test has to call it before using them.
  GameObject *root, *a, *a1, *b, *deep, *needle, *second, *tpl;
};

TEST_F(WorldTest, SceneQueries) {
  Build();
  EXPECT_EQ(world.roots(), (std::vector<GameObject*>{root, second}));
  EXPECT_EQ(world.templates(), std::vector<GameObject*>{tpl});

  // Markers 2 and 3 are missing because a is inactive, which hides a1 below it too. Passing true
  // brings them back in tree order.
  EXPECT_EQ(Ids(world.FindObjectsOfType<Marker>()),
            (std::vector<int>{1, 4, 5}));  // disabled ones count
  EXPECT_EQ(Ids(world.FindObjectsOfType<Marker>(true)), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(world.FindObjectsOfType<Recorder>().size(), 1u);
  // a1 comes before second in tree order, so its recorder is the first one found.
  EXPECT_EQ(world.FindObjectOfType<Recorder>(true)->label, "a1");

  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);  // a1 sits under an inactive parent
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(true)->label, "a1");
  EXPECT_EQ(a1->GetComponentInParent<Marker>()->id, 1);  // skips the inactive ones
  EXPECT_EQ(a1->GetComponentInParent<Marker>(true)->id, 3);
  // Marker 4 is disabled but still found: the search skips inactive objects, not disabled
  // components.
  EXPECT_EQ(needle->GetComponentInParent<Marker>()->id, 4);
  EXPECT_EQ(deep->GetComponentInParent<Recorder>(), nullptr);
  EXPECT_EQ(tpl->GetComponentInChildren<Marker>()->id, 99);  // templates are searched as they are

  EXPECT_EQ(root->FindDescendant("needle"), needle);
  EXPECT_EQ(root->FindDescendant("a1"), a1);  // inactive ones too
  // The search begins below the object it is called on, so an object never finds itself.
  EXPECT_EQ(root->FindDescendant("root"), nullptr);
  EXPECT_EQ(needle->FindDescendant("needle"), nullptr);
  EXPECT_EQ(world.Find("needle"), needle);  // scene only, not the template's
  EXPECT_EQ(world.Find("a1"), nullptr);     // inactive
  EXPECT_EQ(world.FindWithTag("Player"), needle);
  EXPECT_TRUE(needle->CompareTag("Player"));
  EXPECT_EQ(b->GetComponents<Marker>().size(), 2u);
  // Just the two markers: the transform is not part of this list.
  EXPECT_EQ(b->components().size(), 2u);
}

TEST_F(WorldTest, CurrentIsTheNewestLiveWorldWhateverOrderTheyDieIn) {
  EXPECT_EQ(World::Current(), &world);
  auto w1 = std::make_unique<World>();
  auto w2 = std::make_unique<World>();
  auto w3 = std::make_unique<World>();
  EXPECT_EQ(World::Current(), w3.get());
  // Destroying a world that is not current leaves the pointer alone, but it must also drop out of
  // the order, since w1 is next once w3 goes.
  w2.reset();
  EXPECT_EQ(World::Current(), w3.get());
  w3.reset();
  EXPECT_EQ(World::Current(), w1.get());
  w1->RunFrames(2, 0.5);
  // The static clock reads w1, whose two frames are counted apart from those of the fixture's
  // world.
  EXPECT_EQ(Time::frameCount(), 2);
  w1.reset();
  EXPECT_EQ(World::Current(), &world);
  EXPECT_EQ(&Random::Current(), &world.random());
}

struct CountingSystem final : WorldSystem {
  int frames = 0;
  void OnFrameEnd(World&) override { ++frames; }
};

// Each N makes a distinct type, which matters because systems are looked up by type.
template <int N>
struct Filler final : WorldSystem {};

// Adds systems from inside the frame loop, as a trigger callback starting a tween would.
struct GrowingSystem final : WorldSystem {
  int steps = 0;
  void OnFixedStep(World& w, float) override {
    // Only the first step adds systems. Four additions at once grow the list while the frame is
    // walking it, so the walk may not depend on positions that growth would invalidate.
    if (++steps == 1) {
      w.GetOrAddSystem<Filler<1>>();
      w.GetOrAddSystem<Filler<2>>();
      w.GetOrAddSystem<Filler<3>>();
      w.GetOrAddSystem<CountingSystem>();
    }
  }
};

TEST_F(WorldTest, SystemsAreFoundByTypeAndMayBeAddedMidFrame) {
  auto& grow = world.AddSystem<GrowingSystem>();
  world.AddSystem<Filler<0>>();  // walked after the one that grows the list
  world.Step(0.02);
  CountingSystem* counting = world.GetSystem<CountingSystem>();
  ASSERT_NE(counting, nullptr);
  EXPECT_EQ(counting->frames, 1);  // added mid-frame, already part of its end
  // A second request returns the existing system and does not add another.
  EXPECT_EQ(&world.GetOrAddSystem<CountingSystem>(), counting);
  world.RunFrames(3, 0.02);
  EXPECT_EQ(counting->frames, 4);
  // Each frame of 0.02 s owes exactly one fixed step: one from the first frame and three from the
  // rest.
  EXPECT_EQ(grow.steps, 4);
}

TEST(StaticResetTest, TearingDownAWorldRunsEveryRegisteredResetOnce) {
  static int cached = 0;
  static int resets = 0;
  {
    World w;
    cached = 5;
    StaticReset::Register(&cached, [] {
      cached = 0;
      ++resets;
    });
    // Had this replaced or joined the first reset, resets would end at 100 or 101 instead of 1.
    StaticReset::Register(&cached, [] { resets += 100; });  // same key: ignored
    EXPECT_EQ(cached, 5);
  }
  EXPECT_EQ(cached, 0);
  EXPECT_EQ(resets, 1);
}

TEST(StaticResetTest, AWorldResetsOnlyWhatItInstalled) {
  static int first = 0, second = 0, handedOver = 0, process = 0;
  // Set at run time because statics keep their values if the test is repeated in one process.
  first = second = handedOver = process = 1;
  // The returned reset holds a reference to the variable, so the variable has to outlive every
  // world; statics do.
  auto reset = [](int& v) { return [&v] { v = 0; }; };
  StaticReset::Register(&process, reset(process));  // no world alive: the process's
  auto a = std::make_unique<World>();
  StaticReset::Register(&first, reset(first));
  StaticReset::Register(&handedOver, reset(handedOver));
  {
    World b;
    StaticReset::Register(&second, reset(second));
    // Registering a known key from another world hands it over, whereas within the same world the
    // second call is ignored. The value is therefore cleared with b, not with a.
    StaticReset::Register(&handedOver, reset(handedOver));  // b's value now
    // Inside a's callbacks a is current although b is newer: what they install is a's.
    World::Scope scope(*a);
    EXPECT_EQ(World::Current(), a.get());
  }
  EXPECT_EQ(World::Current(), a.get());
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(handedOver, 0);
  // Survives b because a is still alive; the process's own resets run when the last world goes.
  EXPECT_EQ(process, 1);
  a.reset();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(process, 0);
}

TEST(LogTest, CaptureSeesExactTextsAndLevels) {
  LogCapture outer;
  {
    LogCapture inner;
    // Silences the console only: captures still receive the lines.
    Log::SetStderrEnabled(false);
    Log::Info("loaded 3 levels");
    Log::Warning("disk almost full");
    Log::Error("save failed: 'slot 1'");
    Log::SetStderrEnabled(true);
    ASSERT_EQ(inner.lines().size(), 3u);
    EXPECT_EQ(inner.lines()[1].level, LogLevel::Warning);
    EXPECT_TRUE(inner.Contains(LogLevel::Error, "save failed: 'slot 1'"));
    EXPECT_FALSE(inner.Contains(LogLevel::Info, "save failed: 'slot 1'"));
    // Contains compares the whole text, while ContainsFragment accepts a part of it.
    EXPECT_FALSE(inner.Contains("save failed"));
    EXPECT_TRUE(inner.ContainsFragment("failed"));
    EXPECT_EQ(inner.Count("loaded 3 levels"), 1);
  }
  Log::SetStderrEnabled(false);
  Log::Info("after inner");
  Log::SetStderrEnabled(true);
  // Captures nest without taking lines from each other: outer has the three from the inner block
  // and the one after it.
  EXPECT_EQ(outer.lines().size(), 4u);

  // A sink may remove itself while it is being called.
  int calls = 0;
  // Declared before the sink because the lambda reads it by reference; it is assigned once AddSink
  // returns, before the first line is logged.
  Log::SinkId id = 0;
  id = Log::AddSink([&](const LogLine&) {
    ++calls;
    Log::RemoveSink(id);
  });
  Log::SetStderrEnabled(false);
  Log::Info("one");
  Log::Info("two");
  Log::SetStderrEnabled(true);
  EXPECT_EQ(calls, 1);
}

TEST(ComponentRegistryTest, CreatesRegisteredTypesByName) {
  // No name is passed: the type supplies the one that Has and Create look up.
  ComponentRegistry::Register<Marker>();
  EXPECT_TRUE(ComponentRegistry::Has("Marker"));
  auto made = ComponentRegistry::Create("Marker");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->TypeName(), "Marker");
  // An unknown name gives null, so callers have to check the result.
  EXPECT_EQ(ComponentRegistry::Create("NoSuchType"), nullptr);
}

}  // namespace
}  // namespace Tarvio::Engine::testing
