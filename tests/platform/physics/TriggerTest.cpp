/*
 * Moves spheres about one or more steps at a time and compares the callbacks the physics reports,
 * texts and order, with an expected list. The usual round is to place colliders, change a
 * transform, layer or enabled flag, call Steps so the simulation notices, then call Take. Take
 * also empties the log, so the next check sees only what happened since. The crowd test counts
 * callbacks instead, and the nearest-body test asks for the attached body without stepping.
 */
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "tests/platform/physics/PhysicsTestSupport.h"

namespace Tarvio::Engine::testing {
namespace {

using Log_ = std::vector<std::string>;

TEST_F(PhysicsTest, KinematicMovedByTransformEntersOnceLeavesAndEntersAgain) {
  Sphere("Zone", {0, 0, 0}, 1.0f, true);
  Rigidbody* mover = Body("Mover", {5, 0, 0}, 0.5f, true);
  Steps(2);
  EXPECT_TRUE(Take().empty());

  // The radii add up to 1 + 0.5 = 1.5, so 1.2 overlaps while the start at 5 does not.
  mover->transform().position({1.2f, 0, 0});
  Steps(1);
  EXPECT_EQ(Take(), (Log_{"Zone.Enter(Mover)", "Mover.Enter(Zone)"}));
  Steps(5);
  EXPECT_TRUE(Take().empty()) << "staying inside reports nothing more";

  mover->transform().position({5, 0, 0});
  Steps(1);
  EXPECT_EQ(Take(), (Log_{"Zone.Exit(Mover)", "Mover.Exit(Zone)"}));

  // A move through the body must cross the zone's edge just as a transform write does, and land
  // exactly on target after one step.
  mover->MovePosition({0.5f, 0, 0});
  Steps(1);
  EXPECT_EQ(Take(), (Log_{"Zone.Enter(Mover)", "Mover.Enter(Zone)"}));
  EXPECT_EQ(mover->position(), (Vec3{0.5f, 0, 0}));
}

TEST_F(PhysicsTest, DisabledOrDestroyedCollidersReportNothingAndLeaveWithoutExit) {
  GameObject* zone = Sphere("Zone", {0, 0, 0}, 1.0f, true);
  auto* trigger = zone->GetComponent<Collider>();
  trigger->enabled(false);
  Rigidbody* mover = Body("Mover", {0.5f, 0, 0}, 0.5f, true);
  Steps(3);
  EXPECT_TRUE(Take().empty()) << "a disabled trigger sees nothing";

  trigger->enabled(true);
  Steps(1);
  EXPECT_EQ(Take(), (Log_{"Zone.Enter(Mover)", "Mover.Enter(Zone)"}));

  // Unlike moving away, disabling drops the contact silently; the count of 0 shows it is gone and
  // not merely unreported.
  trigger->enabled(false);
  Steps(3);
  EXPECT_TRUE(Take().empty()) << "disabling leaves without an exit";
  EXPECT_EQ(physics.contactCount(), 0u);

  // Off and on again within one frame still counts as leaving: the contact begins anew.
  trigger->enabled(true);
  Steps(1);
  EXPECT_EQ(Take(), (Log_{"Zone.Enter(Mover)", "Mover.Enter(Zone)"}));
  trigger->enabled(false);
  trigger->enabled(true);
  Steps(1);
  EXPECT_EQ(Take(), (Log_{"Zone.Enter(Mover)", "Mover.Enter(Zone)"}));

  // Take is not called while the mover is inactive, so an unwanted exit would show up in the list
  // below.
  mover->gameObject().SetActive(false);
  Steps(2);
  mover->gameObject().SetActive(true);
  Steps(1);
  EXPECT_EQ(Take(), (Log_{"Zone.Enter(Mover)", "Mover.Enter(Zone)"}));

  Destroy(&mover->gameObject());
  Steps(3);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(physics.colliderCount(), 1);
}

TEST_F(PhysicsTest, CallbacksMayDestroyDisableAndCreateColliders) {
  GameObject* zone = Sphere("Zone", {0, 0, 0}, 2.0f, true);
  Rigidbody* a = Body("A", {9, 0, 0}, 0.5f, true);
  Rigidbody* b = Body("B", {9, 3, 0}, 0.5f, true);
  Rigidbody* c = Body("C", {9, 6, 0}, 0.5f, true);
  Steps(1);
  bool once = true;
  // The hook runs inside the first Enter of the step, while contacts with B and C are still due.
  // The `once` guard is needed because D's later Enter calls the hook again.
  zone->GetComponent<ContactProbe>()->hook = [&](ContactProbe& self, Collider&, bool enter) {
    if (!enter || !once) return;
    once = false;
    self.world().DestroyImmediate(&b->gameObject());
    c->gameObject().GetComponent<Collider>()->enabled(false);
    // The delay must outlast the next single step, so that D can still meet the zone, and run out
    // within the three steps after it.
    Destroy(&self.gameObject(), 0.05f);
    // D lies 1 from A and their radii add up to 0.5 + 0.5 = 1, so a bare touch counts as contact.
    // Being made in mid-step, D is first reported in the next one.
    Sphere("D", {0, 1, 0}, 0.5f, true);
  };
  for (Rigidbody* r : {a, b, c}) r->transform().position({0, 0, 0});
  Steps(1);
  EXPECT_EQ(Take(), (Log_{"Zone.Enter(A)", "A.Enter(Zone)"}))
      << "B was destroyed and C disabled before their turn";
  Steps(1);
  EXPECT_EQ(Take(), (Log_{"Zone.Enter(D)", "D.Enter(Zone)", "D.Enter(A)", "A.Enter(D)"}));
  Steps(3);
  EXPECT_TRUE(Take().empty()) << "the zone was destroyed: nobody is told it left";
}

TEST_F(PhysicsTest, ChildTriggerOfABodyTellsTheBodyAndIgnoresItsOwnColliders) {
  Rigidbody* enemy = Body("Enemy", {0, 0, 0}, 0.5f, true);
  Sphere("Aggro", {0, 0, 0}, 6.0f, true, &enemy->transform());
  Rigidbody* player = Body("Player", {10, 0, 0}, 0.5f, true);
  Steps(1);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(world.Find("Aggro")->GetComponent<Collider>()->attachedRigidbody(), enemy);

  // The aggro sphere reaches 6 + 0.5 = 6.5 to the player's centre: 10 is outside, 4 inside. The
  // trigger's object and the body carrying it are both told.
  player->transform().position({4, 0, 0});
  Steps(1);
  EXPECT_EQ(Take(), (Log_{"Aggro.Enter(Player)", "Enemy.Enter(Player)", "Player.Enter(Aggro)"}));

  // The enemy walks onto the player: its own sphere meets the player's, which are both solid.
  enemy->transform().position({3.5f, 0, 0});
  Steps(2);
  EXPECT_TRUE(Take().empty());
}

TEST_F(PhysicsTest, CollidersMoveWithTheNearestEnabledBody) {
  GameObject* root = world.CreateObject("Root");
  GameObject* child = Sphere("Child", {0, 0, 0}, 0.5f, false, &root->transform());
  auto* collider = child->GetComponent<Collider>();
  EXPECT_EQ(collider->attachedRigidbody(), nullptr);

  auto* outer = root->AddComponent<Rigidbody>();
  EXPECT_EQ(collider->attachedRigidbody(), outer);
  auto* inner = child->AddComponent<Rigidbody>();
  EXPECT_EQ(collider->attachedRigidbody(), inner);
  // A disabled body is skipped and the search goes on to the parent. No step runs between the
  // checks, so the answer must follow each change at once.
  inner->enabled(false);
  EXPECT_EQ(collider->attachedRigidbody(), outer);
  world.DestroyImmediate(outer);
  EXPECT_EQ(collider->attachedRigidbody(), nullptr);
}

TEST_F(PhysicsTest, LayersThatDoNotMeetNeverTouch) {
  GameObject* zone = Sphere("Zone", {0, 0, 0}, 1.0f, true);
  zone->GetComponent<Collider>()->layer(4);
  Rigidbody* mover = Body("Mover", {0, 0, 0}, 0.5f, true);
  mover->gameObject().GetComponent<Collider>()->layer(5);
  // The pair is set as (5, 4) and read as (4, 5): the order of the layers does not matter.
  physics.IgnoreLayerCollision(5, 4);
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(4, 5));
  Steps(2);
  EXPECT_TRUE(Take().empty());

  physics.IgnoreLayerCollision(4, 5, false);
  Steps(1);
  EXPECT_EQ(Take(), (Log_{"Zone.Enter(Mover)", "Mover.Enter(Zone)"}));
  // Layers that stop meeting end the contact with an exit, unlike a disabled collider.
  physics.IgnoreLayerCollision(4, 5);
  Steps(1);
  EXPECT_EQ(Take(), (Log_{"Zone.Exit(Mover)", "Mover.Exit(Zone)"}));

  LogCapture logs;
  mover->gameObject().GetComponent<Collider>()->layer(32);
  EXPECT_EQ(mover->gameObject().GetComponent<Collider>()->layer(), 5);
  EXPECT_TRUE(logs.Contains(LogLevel::Error,
                            "Collider on 'Mover': layer 32 is outside 0..31; it stays on layer 5"));
}

// Hundreds of contacts begin and end in one step; triggers meet each other, bodies never do.
TEST_F(PhysicsTest, CrowdsOfContactsBeginAndEndTogether) {
  // Without a log the probes still count, which is all this test reads.
  ContactProbe::log = nullptr;
  constexpr int kTriggers = 30, kBodies = 30;
  for (int i = 0; i < kTriggers; ++i) Sphere("T" + std::to_string(i), {0, 0, 0}, 1.0f, true);
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < kBodies; ++i)
    bodies.push_back(Body("B" + std::to_string(i), {0.01f * i, 0, 0}, 0.5f, true));
  Steps(1);
  // 30 * 29 / 2 = 435 trigger pairs plus 30 * 30 = 900 trigger-body pairs give 1335 contacts. Both
  // sides are told, hence 2670 enters.
  const int pairs = kTriggers * (kTriggers - 1) / 2 + kTriggers * kBodies;
  EXPECT_EQ(physics.contactCount(), static_cast<size_t>(pairs));
  EXPECT_EQ(ContactProbe::enters, 2 * pairs);

  // Bodies 0, 3, ... 27 leave all 30 triggers: 300 contacts end, 600 exits are counted and 1035
  // contacts stay.
  for (int i = 0; i < 10; ++i) bodies[i * 3]->transform().position({50, 0, 0});
  Steps(1);
  EXPECT_EQ(ContactProbe::exits, 2 * 10 * kTriggers);
  EXPECT_EQ(physics.contactCount(), static_cast<size_t>(pairs - 10 * kTriggers));
  Steps(2);
  EXPECT_EQ(ContactProbe::enters, 2 * pairs);
  EXPECT_EQ(ContactProbe::exits, 2 * 10 * kTriggers);
}

}  // namespace
}  // namespace Tarvio::Engine::testing
