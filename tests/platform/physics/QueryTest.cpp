/*
 * Tests what physics finds in space, from whole-scene queries down to single shape pairs. The
 * query tests place colliders by hand or at random, ask OverlapSphere for a sphere, and repeat the
 * question after a step and after moves followed by SyncTransforms, since those are the states a
 * caller can ask in. The pair test feeds world shapes straight to Overlap, which the random test
 * then relies on for its expected answers. The last test goes from a JSON template through loading
 * and instantiating to trigger contacts heard in the log.
 */
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/resources/Resources.h"
#include "tests/platform/physics/PhysicsTestSupport.h"

namespace Tarvio::Engine::testing {
namespace {

// Collapses the hits into names, so a collider returned twice would not show here; callers compare
// the result's size as well.
std::set<std::string> Names(const std::vector<Collider*>& found) {
  std::set<std::string> out;
  for (Collider* c : found) out.insert(c->gameObject().name());
  return out;
}

// A unit sphere at the origin against one collider of each kind, each just inside or just outside.
TEST_F(PhysicsTest, OverlapSphereFindsExactlyTheCollidersTouchingIt) {
  // The surfaces nearest the origin lie at 1.4 - 0.5 = 0.9 and 1.6 - 0.5 = 1.1, either side of the
  // query radius 1.
  Sphere("Near", {1.4f, 0, 0}, 0.5f, false);
  Sphere("Far", {1.6f, 0, 0}, 0.5f, false);
  // The size stays at its default, so the box is found only if it reaches at least 0.45 from its
  // centre towards the origin.
  world.CreateObject("BoxIn")->AddComponent<BoxCollider>();
  world.Find("BoxIn")->transform().position({0, 0, 1.45f});
  // For a box of size 1 the turned bounds start at 1.6 - 0.707 = 0.893 on x and z, within the
  // query's own bounds, so only the exact shape test can reject it.
  GameObject* boxOut = world.CreateObject("BoxOut");  // its bounds reach in, its corner does not
  boxOut->transform().SetPositionAndRotation({1.6f, 0, 1.6f}, Quat::Euler(0, 45, 0));
  boxOut->AddComponent<BoxCollider>();
  GameObject* capsule = world.CreateObject("CapsuleIn");
  capsule->transform().position({0, 0, -1.2f});
  auto* cc = capsule->AddComponent<CapsuleCollider>();
  // Lying along x, the capsule passes the origin side on, and its surface comes to 1.2 - 0.25 =
  // 0.95.
  cc->direction(0);
  cc->height(4);
  cc->radius(0.25f);
  Sphere("TriggerIn", {0, 0.5f, 0}, 0.1f, true);
  // Sits right at the centre, so only its disabled state can keep it out of the result.
  Sphere("Disabled", {0, 0, 0}, 0.5f, false)->GetComponent<Collider>()->enabled(false);
  // The largest scale axis sets a sphere's radius: 0.5 * 4 = 2 brings its top to y = -0.9,
  // although y itself is not scaled.
  GameObject* scaled = Sphere("Scaled", {0, -2.9f, 0}, 0.5f, false);
  scaled->transform().localScale({4, 1, 1});
  GameObject* centred = Sphere("Centred", {0, 3, 0}, 0.5f, false);
  // The offset moves the shape's centre to 3 - 1.6 = 1.4, so it reaches down to 0.9; without it
  // the sphere would end at 2.5.
  centred->GetComponent<Collider>()->center({0, -1.6f, 0});
  Sphere("OtherLayer", {0, 0, 0.2f}, 0.1f, false)->GetComponent<Collider>()->layer(3);
  GameObject* ground = world.CreateObject("Ground");  // wide: found outside the sweep window
  // The top face is at exactly -1.5 + 0.5 = -1, so a shape that just touches the query sphere
  // counts as found.
  ground->transform().position({0, -1.5f, 0});
  ground->AddComponent<BoxCollider>()->size({100, 1, 100});
  // The helper sets the world position, which puts this sphere at the origin; taken as a local
  // position it would hang at y = -1.5, out of reach.
  Sphere("Child", {0, 0, 0}, 0.2f, false, &ground->transform());

  const std::set<std::string> all{"Near",    "BoxIn",      "CapsuleIn", "TriggerIn", "Scaled",
                                  "Centred", "OtherLayer", "Ground",    "Child"};
  // Right after creation, then from the lists a step builds.
  EXPECT_EQ(Names(physics.OverlapSphere({0, 0, 0}, 1.0f)), all);
  Steps(1);
  std::vector<Collider*> found = physics.OverlapSphere({0, 0, 0}, 1.0f);
  EXPECT_EQ(Names(found), all);
  EXPECT_EQ(found.size(), all.size()) << "each collider once";
  std::set<std::string> withoutLayer3 = all;
  withoutLayer3.erase("OtherLayer");
  // Bit n of the mask admits layer n, so clearing bit 3 drops just the collider on that layer.
  EXPECT_EQ(Names(physics.OverlapSphere({0, 0, 0}, 1.0f, ~(1u << 3))), withoutLayer3);
  EXPECT_TRUE(physics.OverlapSphere({0, 50, 0}, 1.0f).empty());

  // Moved since the step: found where it is once the shapes are synced.
  world.Find("Far")->transform().position({30, 0, 0});
  physics.SyncTransforms();
  // Ground stretches to x = 50 and so lies below this spot, but its top at -1 is under the probe's
  // lowest point at -0.2.
  EXPECT_EQ(Names(physics.OverlapSphere({30, 0, 0}, 0.2f)), (std::set<std::string>{"Far"}));
}

// Many colliders of every size over a wide field: every query finds exactly what a look at each
// collider finds, from the lists a step builds and after objects moved and were synced.
TEST_F(PhysicsTest, OverlapSphereAgreesWithALookAtEveryCollider) {
  // A fixed seed gives the same field on each run, so a failing query number can be reproduced.
  Random rng(5);
  std::vector<Collider*> all;
  for (int i = 0; i < 400; ++i) {
    GameObject* go = world.CreateObject("C" + std::to_string(i));
    go->transform().position(
        {rng.Range(-100.0f, 100.0f), rng.Range(-2.0f, 2.0f), rng.Range(-100.0f, 100.0f)});
    Collider* c;
    if (i % 3 == 0) {
      auto* box = go->AddComponent<BoxCollider>();
      box->size({rng.Range(0.2f, 6.0f), 1, rng.Range(0.2f, 30.0f)});  // some span many stripes
      go->transform().rotation(Quat::Euler(0, rng.Range(0.0f, 90.0f), 0));
      c = box;
    } else {
      auto* sphere = go->AddComponent<SphereCollider>();
      // Among the spheres a few are far larger than the rest, so a search that assumes one typical
      // size would miss them.
      sphere->radius(i % 7 == 0 ? rng.Range(5.0f, 12.0f) : rng.Range(0.2f, 1.5f));
      c = sphere;
    }
    c->isTrigger(i % 2 == 0);
    all.push_back(c);
  }
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    // Seeded anew on each call, so all three phases ask the same 200 questions and differ only in
    // the state of the world.
    Random q(9);
    for (int k = 0; k < 200; ++k) {
      // Centres go 10 units beyond the field on x and z, which covers queries at its edge and
      // outside it.
      Vec3 centre{q.Range(-110.0f, 110.0f), q.Range(-3.0f, 3.0f), q.Range(-110.0f, 110.0f)};
      float radius = q.Range(0.1f, 10.0f);
      WorldShape probe = WorldShape::Sphere(centre, radius);
      std::set<Collider*> expected;
      // The same Overlap decides here, so this loop checks which colliders the search considers,
      // not the geometry itself; the ShapeOverlap test covers that.
      for (Collider* c : all)
        if (Overlap(probe, c->ComputeWorldShape())) expected.insert(c);
      std::vector<Collider*> found = physics.OverlapSphere(centre, radius);
      EXPECT_EQ(std::set<Collider*>(found.begin(), found.end()), expected) << "query " << k;
      EXPECT_EQ(found.size(), expected.size()) << "query " << k;
    }
  };
  Steps(1);
  check("after a step");
  // Every fifth collider shifts by 40 along z, and some leave the original field, so positions
  // remembered from the last step would give wrong answers.
  for (size_t i = 0; i < all.size(); i += 5)
    all[i]->transform().position(all[i]->transform().position() + Vec3{0, 0, 40});
  // No step has run since the move, so the query depends on this call to learn the new places.
  physics.SyncTransforms();
  check("after moving and syncing");
  Steps(1);
  check("after the next step");
}

struct OverlapCase {
  const char* what;
  WorldShape a, b;
  bool touch;
};

TEST(ShapeOverlap, EveryPairingOfKindsAgreesWithTheGeometry) {
  const Quat yaw45 = Quat::Euler(0, 45, 0);
  const Quat none = Quat::Identity();
  const Vec3 half{0.5f, 0.5f, 0.5f};
  auto box = [&](Vec3 c, const Quat& q) { return WorldShape::Box(c, half, q); };
  // The height counts the caps: with radius 0.5 and height 2 the tip is at 1, not 1.5, which the
  // upright cases below rely on when a sphere of radius 0.5 touches at 1.4 and misses at 1.6.
  auto capsuleX = [](Vec3 c, float r, float h) {
    return WorldShape::Capsule(c, Quat::Identity(), 0, r, h);
  };
  auto capsuleY = [](Vec3 c, float r, float h) {
    return WorldShape::Capsule(c, Quat::Identity(), 1, r, h);
  };
  // Most distances sit just either side of the limit. The turned box touches up to 0.5 + 0.707 =
  // 1.207, hence 1.2 and 1.25. In the last case the height 0.5 is less than the diameter 1, so the
  // capsule is a plain sphere, and 1.05 is more than 0.5 + 0.5.
  const OverlapCase cases[] = {
      // A box turned 45° reaches 0.707 along x.
      {"box-box turned, touching", box({0, 0, 0}, none), box({1.2f, 0, 0}, yaw45), true},
      {"box-box turned, apart", box({0, 0, 0}, none), box({1.25f, 0, 0}, yaw45), false},
      // Ridge over crossed ridge: the face axes see an overlap up to 1.91 apart, only the edge
      // axis (z × x) sees the gap above 1.414.
      {"box-box ridges apart", box({0, 0, 0}, Quat::Euler(0, 0, 45)),
       box({0, 1.5f, 0}, Quat::Euler(45, 0, 0)), false},
      {"box-box ridges crossing", box({0, 0, 0}, Quat::Euler(0, 0, 45)),
       box({0, 1.35f, 0}, Quat::Euler(45, 0, 0)), true},
      {"sphere-box near corner", WorldShape::Sphere({0.9f, 0.9f, 0}, 0.5f), box({0, 0, 0}, none),
       false},
      {"sphere-box on face", WorldShape::Sphere({0.9f, 0, 0}, 0.5f), box({0, 0, 0}, none), true},
      {"sphere-capsule beside cap", WorldShape::Sphere({0, 1.4f, 0}, 0.5f),
       capsuleY({0, 0, 0}, 0.5f, 2), true},
      {"sphere-capsule past cap", WorldShape::Sphere({0, 1.6f, 0}, 0.5f),
       capsuleY({0, 0, 0}, 0.5f, 2), false},
      {"capsule-capsule crossing", capsuleX({0, 0, 0}, 0.5f, 4),
       WorldShape::Capsule({0, 0.9f, 0}, none, 2, 0.5f, 4), true},
      {"capsule-capsule over", capsuleX({0, 0, 0}, 0.5f, 4),
       WorldShape::Capsule({0, 1.1f, 0}, none, 2, 0.5f, 4), false},
      {"capsule-box above", capsuleX({0, 1.2f, 0}, 0.5f, 4), box({0, 0, 0}, none), false},
      {"capsule-box grazing", capsuleX({0, 0.95f, 0}, 0.5f, 4), box({0, 0, 0}, none), true},
      // Tilted across a corner: its ends are far away, its middle is not.
      {"capsule-box tilted past corner",
       WorldShape::Capsule({0.9f, 0.9f, 0}, Quat::Euler(0, 0, 45), 0, 0.2f, 4),
       box({0, 0, 0}, none), true},
      {"short capsule is a sphere", capsuleY({0, 1.05f, 0}, 0.5f, 0.5f),
       WorldShape::Sphere({0, 0, 0}, 0.5f), false},
  };
  for (const OverlapCase& c : cases) {
    EXPECT_EQ(Overlap(c.a, c.b), c.touch) << c.what;
    // The answer must not depend on argument order, even where the two kinds differ.
    EXPECT_EQ(Overlap(c.b, c.a), c.touch) << c.what << " (swapped)";
    // Checked one way only: shapes that touch must have overlapping bounds, or a search by bounds
    // would lose them, while bounds may well overlap when the shapes are apart.
    if (c.touch) {
      EXPECT_TRUE(c.a.Bounds().Overlaps(c.b.Bounds())) << c.what;
    }
  }
}

// Colliders and bodies as content declares them: fields read, copied into instances, working.
TEST_F(PhysicsTest, TemplatesFromContentDeclareCollidersAndBodies) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running side by side out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("tarvio_physics_" + std::to_string(::getpid()));
  fs::create_directories(dir / "Units");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the load reads it. Layer 40 is out of range on purpose.
  std::ofstream(dir / "Units" / "Enemy.json") << R"({
    "tag": "Monster",
    "components": [
      {"type": "Rigidbody", "mass": 3, "isKinematic": true, "useGravity": false, "constraints": 112},
      {"type": "SphereCollider", "radius": 0.5}
    ],
    "children": [
      {"name": "Aggro", "components": [
        {"type": "SphereCollider", "isTrigger": true, "radius": 6, "layer": 2, "center": [0, 1, 0]},
        {"type": "ContactProbe"}
      ]},
      {"name": "Hitbox", "components": [{"type": "CapsuleCollider", "height": 3, "direction": 2}]},
      {"name": "Crate", "components": [{"type": "BoxCollider", "size": [2, 1, 1], "layer": 40}]}
    ]
  })";
  // The template names this component by its type, so it is registered before loading.
  ComponentRegistry::Register<ContactProbe>();
  Resources& res = Resources::Of(world);
  res.SetRoot(dir);
  GameObject* enemyTemplate = res.LoadTemplate("Units/Enemy");
  ASSERT_NE(enemyTemplate, nullptr) << res.lastError();
  fs::remove_all(dir);

  // Capturing starts after the load, so the layer error expected below has to come from
  // instantiating.
  LogCapture logs;
  GameObject* enemy = Instantiate(*enemyTemplate, {0, 0, 0}, Quat::Identity());
  auto* rb = enemy->GetComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->mass(), 3.0f);
  EXPECT_TRUE(rb->isKinematic());
  EXPECT_TRUE(rb->freezeRotation());
  auto* aggro = enemy->transform().Find("Aggro")->gameObject().GetComponent<SphereCollider>();
  EXPECT_TRUE(aggro->isTrigger());
  EXPECT_EQ(aggro->radius(), 6.0f);
  EXPECT_EQ(aggro->layer(), 2);
  // The collider sits on a child without a body of its own and belongs to the body on the parent.
  EXPECT_EQ(aggro->attachedRigidbody(), rb);
  auto* hitbox = enemy->transform().Find("Hitbox")->gameObject().GetComponent<CapsuleCollider>();
  EXPECT_EQ(hitbox->height(), 3.0f);
  EXPECT_EQ(hitbox->direction(), 2);
  EXPECT_TRUE(logs.Contains(LogLevel::Error,
                            "Collider on 'Crate': layer 40 is outside 0..31; using layer 0"));

  // The zone's centre is raised by 1, so its top is at 7 and the player's lowest point at 6.3 is
  // inside; without the offset the top would be 6 and nothing would meet.
  Rigidbody* player = Body("Player", {0, 6.8f, 0}, 0.5f, true);  // within reach of the raised zone
  Steps(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Aggro.Enter(Player)", "Player.Enter(Aggro)"}));
  // The player's top is now at -5.1, just below the zone's bottom at 1 - 6 = -5.
  player->transform().position({0, -5.6f, 0});
  Steps(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Aggro.Exit(Player)", "Player.Exit(Aggro)"}));
}

}  // namespace
}  // namespace Tarvio::Engine::testing
