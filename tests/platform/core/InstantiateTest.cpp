// Copying templates and scene objects: fields, references, flags, poses and the copy's lifecycle.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "tests/platform/core/CoreTestSupport.h"

namespace Tarvio::Engine::testing {
namespace {

enum class Mode { Idle, Hunt, Flee };

struct Stats {
  int hp = 10;
  std::vector<float> armour;
  Ref<Transform> anchor;
  void VisitFields(FieldVisitor& v) {
    v("hp", hp);
    v("armour", armour);
    v("anchor", anchor);
  }
};

// Every kind of field, with references that point inside and outside the copied tree.
class Turret final : public Component {
  TARVIO_COMPONENT(Turret)
 public:
  float speed = 1;
  std::string callsign = "none";
  Vec3 offset;
  Quat aim;
  Color tint;
  Mode mode = Mode::Idle;
  bool armed = false;
  int64_t serial = 0;
  Ref<GameObject> owner;
  Ref<Recorder> partner;
  Ref<Transform> outside;
  std::vector<Ref<Transform>> waypoints;
  std::vector<bool> flags;
  Stats stats;
  int notListed = 0;  // not a field: a copy starts from the default

  void VisitFields(FieldVisitor& v) override {
    v("speed", speed);
    v("callsign", callsign);
    v("offset", offset);
    v("aim", aim);
    v("tint", tint);
    v("mode", mode);
    v("armed", armed);
    v("serial", serial);
    v("owner", owner);
    v("partner", partner);
    v("outside", outside);
    v("waypoints", waypoints);
    v("flags", flags);
    v("stats", stats);
  }
};

class InstantiateTest : public CoreTest {
 protected:
  // tpl (tag Enemy)            Turret, Recorder "root"
  //   barrel  local pose        Recorder "barrel" (disabled)
  //     tip
  //   spare   inactive          Recorder "spare"
  void Build() {
    outsider = world.CreateObject("outsider");
    tpl = world.CreateTemplate("tpl");
    tpl->tag("Enemy");
    barrel = world.CreateObject("barrel", &tpl->transform());
    tip = world.CreateObject("tip", &barrel->transform());
    spare = world.CreateObject("spare", &tpl->transform());
    spare->SetActive(false);
    barrel->transform().localPosition({0, 1, 2});
    barrel->transform().localEulerAngles({0, 0, 30});
    barrel->transform().localScale({1, 1, 3});
    turret = tpl->AddComponent<Turret>();
    AddRecorder(tpl, "root");
    Recorder* b = AddRecorder(barrel, "barrel");
    b->enabled(false);
    b->target = &tip->transform();
    AddRecorder(spare, "spare");
  }

  GameObject *outsider, *tpl, *barrel, *tip, *spare;
  Turret* turret;
};

TEST_F(InstantiateTest, CopiesCurrentFieldValuesAndRemapsInternalReferences) {
  Build();
  // Values set after the components were made: the copy takes what is there now.
  turret->speed = 7.5f;
  turret->callsign = "viper";
  turret->offset = {1, 2, 3};
  turret->aim = Quat::Euler(0, 45, 0);
  turret->tint = {0.1f, 0.2f, 0.3f, 0.4f};
  turret->mode = Mode::Flee;
  turret->armed = true;
  turret->serial = int64_t{1} << 40;
  turret->owner = tpl;
  turret->partner = barrel->GetComponent<Recorder>();
  turret->outside = &outsider->transform();
  turret->waypoints = {&tip->transform(), &outsider->transform(), nullptr};
  turret->flags = {true, false, true};
  turret->stats.hp = 3;
  turret->stats.armour = {0.5f, 0.25f};
  turret->stats.anchor = &barrel->transform();
  turret->notListed = 9;
  Take();

  GameObject* parent = world.CreateObject("parent");
  parent->transform().position({100, 0, 0});
  GameObject* copy =
      world.Instantiate(*tpl, {10, 0, 0}, Quat::Euler(0, 90, 0), &parent->transform());
  // The active part of the copy was created and enabled before Instantiate returned.
  EXPECT_EQ(Take(), (CallLog{"root.Create", "root.Enable", "barrel.Create"}));

  ASSERT_NE(copy, tpl);
  EXPECT_FALSE(copy->isTemplate());
  EXPECT_EQ(copy->name(), "tpl");
  EXPECT_EQ(copy->tag(), "Enemy");
  EXPECT_EQ(copy->transform().parent(), &parent->transform());
  EXPECT_NEAR((copy->transform().position() - Vec3{10, 0, 0}).Magnitude(), 0.0f, 1e-4f);
  EXPECT_NEAR((copy->transform().forward() - Vec3::Right()).Magnitude(), 0.0f, 1e-5f);

  GameObject* cBarrel = copy->FindDescendant("barrel");
  GameObject* cTip = copy->FindDescendant("tip");
  GameObject* cSpare = copy->FindDescendant("spare");
  ASSERT_TRUE(cBarrel && cTip && cSpare);
  EXPECT_EQ(cBarrel->transform().localPosition(), (Vec3{0, 1, 2}));
  EXPECT_EQ(cBarrel->transform().localRotation(), barrel->transform().localRotation());
  EXPECT_EQ(cBarrel->transform().localScale(), (Vec3{1, 1, 3}));
  EXPECT_FALSE(cSpare->activeSelf());
  EXPECT_FALSE(cBarrel->GetComponent<Recorder>()->enabled());

  auto* t = copy->GetComponent<Turret>();
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t, turret);
  EXPECT_EQ(t->speed, 7.5f);
  EXPECT_EQ(t->callsign, "viper");
  EXPECT_EQ(t->offset, (Vec3{1, 2, 3}));
  EXPECT_EQ(t->aim, turret->aim);
  EXPECT_EQ(t->tint, (Color{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(t->mode, Mode::Flee);
  EXPECT_TRUE(t->armed);
  EXPECT_EQ(t->serial, int64_t{1} << 40);
  EXPECT_EQ(t->notListed, 0);
  // Inside the tree: the copy's own objects. Outside: unchanged.
  EXPECT_EQ(t->owner.Get(), copy);
  EXPECT_EQ(t->partner.Get(), cBarrel->GetComponent<Recorder>());
  EXPECT_EQ(t->outside.Get(), &outsider->transform());
  ASSERT_EQ(t->waypoints.size(), 3u);
  EXPECT_EQ(t->waypoints[0].Get(), &cTip->transform());
  EXPECT_EQ(t->waypoints[1].Get(), &outsider->transform());
  EXPECT_EQ(t->waypoints[2].Get(), nullptr);
  EXPECT_EQ(t->flags, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(t->stats.hp, 3);
  EXPECT_EQ(t->stats.armour, (std::vector<float>{0.5f, 0.25f}));
  EXPECT_EQ(t->stats.anchor.Get(), &cBarrel->transform());
  EXPECT_EQ(cBarrel->GetComponent<Recorder>()->target.Get(), &cTip->transform());

  // The template is left as it was, and copies do not share state with it.
  EXPECT_EQ(turret->owner.Get(), tpl);
  EXPECT_EQ(barrel->GetComponent<Recorder>()->target.Get(), &tip->transform());
  t->stats.armour.push_back(1);
  EXPECT_EQ(turret->stats.armour.size(), 2u);

  world.Step(0.02);
  EXPECT_EQ(Events(), (CallLog{"root.Start"}));
  Take();
  cSpare->SetActive(true);
  EXPECT_EQ(Take(), (CallLog{"spare.Create", "spare.Enable"}));
  world.RunFrames(2, 0.02);
  EXPECT_EQ(Events(), (CallLog{"spare.Start"}));
}

TEST_F(InstantiateTest, AnInactiveTemplateRootGivesAnInactiveCopy) {
  Build();
  tpl->SetActive(false);
  Take();
  GameObject* copy = world.Instantiate(*tpl);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_EQ(copy->transform().parent(), nullptr);
  world.RunFrames(2, 0.02);
  EXPECT_TRUE(log.empty());
  copy->SetActive(true);
  EXPECT_EQ(Take(), (CallLog{"root.Create", "root.Enable", "barrel.Create"}));
}

TEST_F(InstantiateTest, CopyingASceneObjectOrIntoATemplate) {
  Build();
  GameObject* live = world.Instantiate(*tpl, {0, 0, 0}, Quat::Identity());
  world.Step(0.02);
  live->GetComponent<Turret>()->owner = live;
  live->GetComponent<Recorder>()->counter = 12;
  Take();

  // A live scene object copies like a template; the copy runs its own lifecycle.
  GameObject* twin = world.Instantiate(*live, &live->transform());
  EXPECT_EQ(Take(), (CallLog{"root.Create", "root.Enable", "barrel.Create"}));
  EXPECT_EQ(twin->GetComponent<Turret>()->owner.Get(), twin);
  EXPECT_EQ(twin->GetComponent<Recorder>()->counter, 12);
  EXPECT_EQ(twin->transform().parent(), &live->transform());

  // Into a template: the copy is a template too and gets no callbacks.
  GameObject* nested = world.Instantiate(*live, &tpl->transform());
  EXPECT_TRUE(nested->isTemplate());
  EXPECT_TRUE(nested->FindDescendant("tip")->isTemplate());
  world.RunFrames(2, 0.02);
  EXPECT_EQ(Events(), (CallLog{"root.Start"}));  // the twin only

  Ref<GameObject> gone = live;
  world.DestroyImmediate(live);
  EXPECT_FALSE(gone);
}

// Lists a field only in some states: copying between two such objects must not read past the
// source's list or into a field of another type.
class Shifty final : public Component {
  TARVIO_COMPONENT(Shifty)
 public:
  bool extended = true;
  int a = 0;
  std::string b;
  float c = 0;
  void VisitFields(FieldVisitor& v) override {
    v("a", a);
    if (extended) v("b", b);
    v("c", c);
  }
};

TEST_F(InstantiateTest, FieldListsThatDifferBetweenSourceAndCopyAreRefused) {
  GameObject* t = world.CreateTemplate("shifty");
  auto* s = t->AddComponent<Shifty>();
  s->extended = false;  // the source lists a, c; a fresh copy lists a, b, c
  s->a = 4;
  s->c = 2.5f;
  LogCapture logs;
  auto* copy = world.Instantiate(*t)->GetComponent<Shifty>();
  EXPECT_EQ(copy->a, 4);
  EXPECT_EQ(copy->b, "");
  EXPECT_EQ(copy->c, 0.0f);  // not copied into a field of another type
  EXPECT_TRUE(
      logs.Contains(LogLevel::Error,
                    "Instantiate: Shifty on 'shifty' lists different fields on the copy (at 'b'); "
                    "the rest were not copied"));
}

}  // namespace
}  // namespace Tarvio::Engine::testing
