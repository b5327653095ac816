/*
 * Checks physics in two ways: by running a whole chase scene and comparing its end state and entry
 * tallies with reference figures, and by small scenes where one indirect change must bring a
 * resting sphere into a trigger. The chase tests run a scene to its end and then read its summary
 * and tally. The small scenes share one routine that sets up, proves the spheres are apart,
 * applies the change and expects the contact after a single step.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/ChaseWorkload.h"
#include "tests/platform/physics/PhysicsTestSupport.h"

namespace Tarvio::Engine::testing {
namespace {

// Every entry is counted once per touch that begins; the figures come from an independent
// brute-force run of the same motion with exact sphere geometry.
void ExpectWithinOnePercent(int64_t actual, double expected, const char* what) {
  // The margin scales with the figure: 258 allows about 2.6 either way, 37486 about 375.
  EXPECT_NEAR(static_cast<double>(actual), expected, 0.01 * expected) << what;
}

// Used for 1000 and for 100 chasers, so the end state must not depend on the size of the crowd
// beyond these margins.
void ExpectChasedEndState(const chase::ChaseSummary& s) {
  EXPECT_NEAR(s.playerX, 19.005, 0.002);
  EXPECT_NEAR(s.playerZ, 6.231, 0.002);
  EXPECT_NEAR(s.centreX, 10.489, 0.005);
  EXPECT_NEAR(s.centreZ, -6.734, 0.005);
  EXPECT_NEAR(s.spread, 0.176, 0.002);
}

TEST(ChaseWorkload, AThousandChasersBunchBehindThePlayerAndCountTheirEntries) {
  chase::ChaseScene scene(1000, true);
  scene.RunAll();
  ExpectChasedEndState(scene.Summarise());
  ExpectWithinOnePercent(scene.tally.playerIntoSenses, 258, "player into senses");
  ExpectWithinOnePercent(scene.tally.spellsIntoSenses, 37486, "spells into senses");
  ExpectWithinOnePercent(scene.tally.enemiesIntoSpells, 9719, "enemies into spells");
}

// Only the end state is compared here; the entry figures belong to a crowd of 1000.
TEST(ChaseWorkload, AHundredChasersEndTheSameWay) {
  chase::ChaseScene scene(100, true);
  scene.RunAll();
  ExpectChasedEndState(scene.Summarise());
}

TEST(ChaseWorkload, EnemiesThatOnlyTurnStaySpreadAndStillSenseEverything) {
  // Turning must not count as moving their spheres, nor hide the spells flying through them.
  chase::ChaseScene scene(1000, false);
  // The second constructor argument is false here, so the enemies do not close in: their centre
  // stays near the origin and the spread stays at 35.355 instead of shrinking to 0.176.
  scene.RunAll();
  chase::ChaseSummary s = scene.Summarise();
  EXPECT_NEAR(s.centreX, -0.026, 0.005);
  EXPECT_NEAR(s.centreZ, -0.004, 0.005);
  EXPECT_NEAR(s.spread, 35.355, 0.005);
  ExpectWithinOnePercent(scene.tally.playerIntoSenses, 198, "player into senses");
  ExpectWithinOnePercent(scene.tally.spellsIntoSenses, 6314, "spells into senses");
  ExpectWithinOnePercent(scene.tally.enemiesIntoSpells, 1181, "enemies into spells");
}

// Physics reads a collider's shape again only when something it depends on changed. Each case
// changes one such thing, and only that, so that a sphere at rest comes to touch the zone.
class ShapeChangeScene : public PhysicsTest {
 public:
  using PhysicsTest::physics;
  using PhysicsTest::world;
  // gtest leaves TestBody pure virtual; this empty one lets a test construct the scene itself as a
  // plain object.
  void TestBody() override {}

  // `setUp` must leave the probe clear of the zone or on a layer that does not meet it, and
  // `change` must undo just that. Neither sphere has a body, so the contact comes from the
  // colliders alone.
  void Run(const std::function<void(GameObject& holder, GameObject& probe)>& setUp,
           const std::function<void(GameObject& holder, GameObject& probe)>& change) {
    Sphere("Zone", {0, 0, 0}, 1.0f, true);
    GameObject* holder = world.CreateObject("Holder");
    GameObject* probe = Sphere("Probe", {}, 0.5f, false, &holder->transform());
    setUp(*holder, *probe);
    Steps(2);
    EXPECT_TRUE(Take().empty()) << "apart before the change";
    change(*holder, *probe);
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone.Enter(Probe)", "Probe.Enter(Zone)"}));
  }
};

TEST(ShapeChanges, EveryWayOfMovingASphereWithoutMovingItsObjectReachesTheTrigger) {
  using Step = std::function<void(ShapeChangeScene&, GameObject & holder, GameObject & probe)>;
  struct Case {
    const char* name;
    Step setUp, change;
  };
  auto collider = [](GameObject& go) { return go.GetComponent<SphereCollider>(); };
  const Case cases[] = {
      {"the parent moves",
       [](auto&, GameObject& holder, GameObject&) {
         holder.transform().position({5, 0, 0});
       },
       [](auto&, GameObject& holder, GameObject&) {
         holder.transform().position({0.5f, 0, 0});
       }},
      {"the parent turns with the probe off its origin",
       [](auto&, GameObject& holder, GameObject& probe) {
         holder.transform().position({3, 0, 0});
         probe.transform().localPosition({3, 0, 0});
       },
       [](auto&, GameObject& holder, GameObject&) {
         // The half turn about the holder at x = 3 swings the probe from 3 + 3 = 6 to 3 - 3 = 0.
         holder.transform().rotation(Quat::Euler(0, 180, 0));
       }},
      {"the probe turns with its centre off its origin",
       [&](auto&, GameObject&, GameObject& probe) {
         probe.transform().localPosition({3, 0, 0});
         collider(probe)->center({3, 0, 0});
       },
       [](auto&, GameObject&, GameObject& probe) {
         // The probe itself stays at x = 3; only its sphere's centre swings from 6 to 0.
         probe.transform().rotation(Quat::Euler(0, 180, 0));
       }},
      {"the parent grows",
       [](auto&, GameObject& holder, GameObject&) {
         holder.transform().position({3, 0, 0});
       },
       [](auto&, GameObject& holder, GameObject&) {
         // The scale makes the radius 0.5 * 6 = 3. With the zone's 1 that is 4, more than the
         // distance of 3, where 1.5 fell short.
         holder.transform().localScale({6, 6, 6});
       }},
      {"the radius grows",
       [](auto&, GameObject& holder, GameObject&) {
         // At distance 3 the radii 1 + 0.5 leave a gap; a radius of 2.5 makes 3.5 and closes it.
         holder.transform().position({3, 0, 0});
       },
       [&](auto&, GameObject&, GameObject& probe) { collider(probe)->radius(2.5f); }},
      {"the centre shifts",
       [](auto&, GameObject& holder, GameObject&) {
         holder.transform().position({3, 0, 0});
       },
       [&](auto&, GameObject&, GameObject& probe) {
         collider(probe)->center({-3, 0, 0});
       }},
      {"the probe changes parent keeping its local pose",
       [](auto&, GameObject& holder, GameObject&) {
         holder.transform().position({3, 0, 0});
       },
       [](ShapeChangeScene& t, GameObject&, GameObject& probe) {
         // Passing false keeps the local position of zero, so under the new parent the probe jumps
         // from x = 3 to the origin.
         probe.transform().SetParent(&t.world.CreateObject("Origin")->transform(), false);
       }},
      {"the probe goes to a layer that meets the zone",
       [&](ShapeChangeScene& t, GameObject&, GameObject& probe) {
         // The spheres overlap from the start here; only the ignored pair of layers 0 and 5 keeps
         // them apart until the probe goes to layer 6.
         t.physics.IgnoreLayerCollision(0, 5);
         collider(probe)->layer(5);
       },
       [&](auto&, GameObject&, GameObject& probe) { collider(probe)->layer(6); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh scene per case keeps objects, log and ignored layers from reaching the next one. As
    // it is built by hand, gtest calls neither SetUp nor TearDown on it.
    ShapeChangeScene scene;
    scene.Run([&](GameObject& h, GameObject& p) { c.setUp(scene, h, p); },
              [&](GameObject& h, GameObject& p) { c.change(scene, h, p); });
  }
}

TEST_F(PhysicsTest, PartsOfABodyMeetOnceTheBodyIsGone) {
  Rigidbody* body = Body("Body", {0, 0, 0}, 0.5f, true);
  Sphere("Aura", {0, 0, 0}, 2.0f, true, &body->transform());
  Steps(2);
  EXPECT_TRUE(Take().empty()) << "one body's own colliders never meet";
  // With the body disabled, the two spheres no longer share one, so their overlap, there all
  // along, becomes a contact.
  body->enabled(false);
  Steps(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Aura.Enter(Body)", "Body.Enter(Aura)"}));
}

}  // namespace
}  // namespace Tarvio::Engine::testing
